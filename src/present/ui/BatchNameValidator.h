#pragma once

#include <QValidator>

// A batch name field takes no character that cannot stand in a file name;
// the field beeps when one is typed (inputRejected).
class TBatchNameValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override;
};
