#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Deterministic faults of the simulated gauge. A rule is written
// ACTION=WHERE:
//   drop=3          the answer to request 3 is not sent (the command is carried out)
//   corrupt=FFR:2   the answer to the 2nd "*FFR" request gets a wrong checksum
//   nak=5,7         requests 5 and 7 are answered with a NAK to 255 and not carried out
//   delay=300       every answer is sent 300 ms late; delay=300@4 only the 4th
//   close=10        the link is closed after answering request 10
//   nakpc=FTG:3     the 3rd "*FTG" request is answered with a NAK to the PC
//                   (as an unknown command is) and not carried out
//   truncate=15@FTG:2  the answer to the 2nd "*FTG" keeps only its first 15 payload bytes
//   repeat=FTG:4    the 4th "*FTG" request gets the answer to the previous one
//                   again (a gauge stuck on an old answer); it is not carried out
//   mute=FFR:3      from the 3rd "*FFR" request on every request is dropped
//                   as above (a gauge that stopped answering)
//   reply=01@FTD:2  the 2nd "*FTD" request is answered with the payload bytes
//                   01 (hexadecimal) and not carried out (a delete the gauge
//                   refuses, or with 02 one it reports busy)
// WHERE is a request number (counted from 1 over every request frame the
// gauge accepts, pings included), a list of them, COMMAND:N for the Nth
// request of one command word (with or without the star), or "*" for all.
// COMMAND(SUBJECT) narrows a rule to the requests about one subject, the
// parameter name of "*FPW" and "*FPR" (compared without case), counted on
// their own:
//   nak=FPW(ParHiLim)     every write of "ParHiLim" is refused
//   drop=FPW(CalPnt2):3   the answer to the 3rd write of "CalPnt2" is lost
class TFaultPlan
{
public:
    struct TDecision
    {
        bool Drop = false;
        bool Corrupt = false;
        bool Nak = false;
        int DelayMs = 0;
        bool Close = false;
        bool NakToPc = false;
        int TruncateTo = -1;  // payload bytes kept, -1: all
        bool Repeat = false;
        bool Reply = false;
        QByteArray ReplyPayload;  // with Reply: the answer sent instead
        bool Any() const
        {
            return Drop || Corrupt || Nak || DelayMs > 0 || Close || NakToPc || TruncateTo >= 0 || Repeat || Reply;
        }
        QString Text() const;
    };

    // Adds one rule; false with a message when it cannot be read.
    bool Add(const QString &rule, QString *error = nullptr);
    bool AddAll(const QStringList &rules, QString *error = nullptr);
    void Clear();
    QStringList Rules() const { return FTexts; }

    // Counts one request of the given command word (about subject, when it
    // has one) and says what happens to it.
    TDecision Next(const QString &commandName, const QString &subject = {});
    int Requests() const { return FRequests; }

private:
    enum TAction { faDrop, faCorrupt, faNak, faDelay, faClose, faNakToPc, faTruncate, faRepeat, faMute, faReply };
    struct TRule
    {
        TAction Action = faDrop;
        QString Command;     // empty: counted over all requests
        QString Subject;     // upper case; empty: any
        QVector<int> Numbers; // empty: every request
        int Value = 0;        // delay: milliseconds; truncate: payload bytes kept
        QByteArray Payload;   // reply: the answer's bytes
    };

    QVector<TRule> FRules;
    QStringList FTexts;
    int FRequests = 0;
    bool FMuted = false;
    QHash<QString, int> FPerCommand;
};
