/*
 * Parses fault rules written ACTION=WHERE into TRule records and, for each request the simulated
 * gauge accepts, decides which of them apply. Add splits a rule into its action, an optional value
 * or reply payload, a command word, a subject and request numbers. Next advances three counters
 * kept in FRequests and FPerCommand: overall, per command word, and per command and subject. It
 * then matches every rule against the counter that rule's own scope selects. Rules are applied in
 * the order they were added, so their effects accumulate in one TDecision, and a mute rule sets
 * FMuted, which lasts until Clear.
 */
#include "FaultPlan.h"

namespace {

// Removes one leading star and upper-cases the rest, so "*ffr", "FFR" and "ffr" all give the same
// key "FFR" for both rules and counters.
QString Bare(QString command)
{
    if (command.startsWith(QLatin1Char('*')))
        command.remove(0, 1);
    return command.toUpper();
}

} // namespace

// Lists the set effects in a fixed order joined by commas, e.g. Drop with DelayMs 300 gives
// "dropped, delayed 300 ms"; a decision with no effect gives an empty string.
QString TFaultPlan::TDecision::Text() const
{
    QStringList parts;
    if (Drop)
        parts << QStringLiteral("dropped");
    if (Corrupt)
        parts << QStringLiteral("checksum corrupted");
    if (Nak)
        parts << QStringLiteral("NAK to 255");
    if (DelayMs > 0)
        parts << QStringLiteral("delayed %1 ms").arg(DelayMs);
    if (Close)
        parts << QStringLiteral("link closed");
    if (NakToPc)
        parts << QStringLiteral("NAK to PC");
    if (TruncateTo >= 0)
        parts << QStringLiteral("cut to %1 bytes").arg(TruncateTo);
    if (Repeat)
        parts << QStringLiteral("previous answer repeated");
    if (Reply)
        parts << QStringLiteral("answered %1 instead").arg(QString::fromLatin1(ReplyPayload.toHex(' ')));
    return parts.join(QStringLiteral(", "));
}

// On any failure nothing is appended, so FRules and FTexts stay parallel and hold only rules that
// could be read; error, when given, gets a message quoting the whole rule text.
bool TFaultPlan::Add(const QString &text, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("fault \"%1\": %2").arg(text, why);
        return false;
    };
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // A position of 0 is rejected as well, since a rule starting with '=' would leave the action
    // empty.
    if (equals <= 0)
        return fail(QStringLiteral("expected ACTION=WHERE"));
    const QString action = text.left(equals).trimmed().toLower();
    QString where = text.mid(equals + 1).trimmed();

    TRule rule;
    static const QHash<QString, TAction> actions = {{QStringLiteral("drop"), faDrop},
                                                    {QStringLiteral("corrupt"), faCorrupt},
                                                    {QStringLiteral("nak"), faNak},
                                                    {QStringLiteral("delay"), faDelay},
                                                    {QStringLiteral("close"), faClose},
                                                    {QStringLiteral("nakpc"), faNakToPc},
                                                    {QStringLiteral("truncate"), faTruncate},
                                                    {QStringLiteral("repeat"), faRepeat},
                                                    {QStringLiteral("mute"), faMute},
                                                    {QStringLiteral("reply"), faReply}};
    if (!actions.contains(action))
        return fail(QStringLiteral("unknown action (drop, corrupt, nak, delay, close, nakpc, truncate, repeat, mute, reply)"));
    rule.Action = actions.value(action);
    // The number comes before an optional '@'; left(-1) returns the whole string, so "delay=300"
    // reads 300 and then WHERE becomes "*", while "truncate=15@FTG:2" reads 15 and leaves "FTG:2".
    if (rule.Action == faDelay || rule.Action == faTruncate) {
        const qsizetype at = where.indexOf(QLatin1Char('@'));
        bool ok = false;
        rule.Value = where.left(at).toInt(&ok);
        if (!ok || rule.Value < 0)
            return fail(rule.Action == faDelay ? QStringLiteral("the delay must be a number of milliseconds")
                                               : QStringLiteral("truncate needs the number of bytes kept"));
        where = at < 0 ? QStringLiteral("*") : where.mid(at + 1);
    } else if (rule.Action == faReply) {
        const qsizetype at = where.indexOf(QLatin1Char('@'));
        const QString hex = where.left(at).remove(QLatin1Char(' '));
        rule.Payload = QByteArray::fromHex(hex.toLatin1());
        // Unlike delay, the '@' is compulsory here. The round trip through toHex rejects anything
        // fromHex would not reproduce, such as a non-hex character, because the re-encoded text
        // then differs from the input.
        if (at < 0 || hex.size() % 2 != 0 || rule.Payload.toHex() != hex.toLower().toLatin1())
            return fail(QStringLiteral("reply needs the answer as hexadecimal bytes, then @WHERE"));
        where = where.mid(at + 1);
    }
    const qsizetype colon = where.indexOf(QLatin1Char(':'));
    const qsizetype open = where.indexOf(QLatin1Char('('));
    // A '(' before any ':' means COMMAND(SUBJECT); a '(' after the colon stays in the number list,
    // where it fails to parse as a number.
    if (open >= 0 && (colon < 0 || open < colon)) {
        const qsizetype close = where.indexOf(QLatin1Char(')'), open);
        // The subject must not be empty and the ')' must end the text or be followed by ':'. E.g.
        // "FPW(CalPnt2):3" gives subject "CALPNT2", command "FPW" and WHERE "3", while
        // "FPW(ParHiLim)" leaves WHERE "*".
        if (close < 0 || close == open + 1 || (close + 1 < where.size() && where[close + 1] != QLatin1Char(':')))
            return fail(QStringLiteral("expected COMMAND(SUBJECT) or COMMAND(SUBJECT):N"));
        rule.Subject = where.mid(open + 1, close - open - 1).trimmed().toUpper();
        rule.Command = Bare(where.left(open));
        where = close + 1 < where.size() ? where.mid(close + 2) : QStringLiteral("*");
        if (rule.Command.isEmpty())
            return fail(QStringLiteral("empty command word"));
    } else if (colon >= 0) {
        rule.Command = Bare(where.left(colon));
        where = where.mid(colon + 1);
        if (rule.Command.isEmpty())
            return fail(QStringLiteral("empty command word"));
    }
    // Each comma-separated part must be a whole number from 1 up, while "*" leaves Numbers empty,
    // which matches every request in the rule's scope.
    if (where != QLatin1String("*")) {
        for (const QString &part : where.split(QLatin1Char(','))) {
            bool ok = false;
            const int number = part.trimmed().toInt(&ok);
            if (!ok || number < 1)
                return fail(QStringLiteral("request numbers count from 1"));
            rule.Numbers.append(number);
        }
    }
    // close and mute must name request numbers, so "close=*" is refused.
    if ((rule.Action == faClose || rule.Action == faMute) && rule.Numbers.isEmpty())
        return fail(QStringLiteral("%1 needs a request number").arg(action));
    FRules.append(rule);
    FTexts.append(text);
    return true;
}

// Stops at the first rule that cannot be read, but the rules before it stay added, so a caller
// that needs all or nothing must Clear after a false result.
bool TFaultPlan::AddAll(const QStringList &rules, QString *error)
{
    for (const QString &rule : rules)
        if (!Add(rule, error))
            return false;
    return true;
}

// Also resets the counters and the mute state, so request numbering starts again from 1.
void TFaultPlan::Clear()
{
    FRules.clear();
    FTexts.clear();
    FRequests = 0;
    FMuted = false;
    FPerCommand.clear();
}

// Every call advances the counters even when no rule matches, so it must be called exactly once
// per accepted request. E.g. on the third "*FPW" request, which is the second about "ParHiLim",
// both FPW:3 and FPW(ParHiLim):2 match.
TFaultPlan::TDecision TFaultPlan::Next(const QString &commandName, const QString &subject)
{
    const QString command = Bare(commandName);
    const QString about = subject.toUpper();
    const int overall = ++FRequests;
    const int ofCommand = ++FPerCommand[command];
    // A request without a subject advances no subject counter; subject counters are keyed
    // "COMMAND(SUBJECT)".
    const int ofSubject = about.isEmpty() ? 0 : ++FPerCommand[command + u'(' + about + u')'];
    TDecision decision;
    // A mute set by an earlier request drops this one before any rule is checked, and the matching
    // rules still add their other effects.
    decision.Drop = FMuted;
    for (const TRule &rule : FRules) {
        if (!rule.Command.isEmpty() && rule.Command != command)
            continue;
        if (!rule.Subject.isEmpty() && rule.Subject != about)
            continue;
        const int number = rule.Command.isEmpty() ? overall : (rule.Subject.isEmpty() ? ofCommand : ofSubject);
        if (!rule.Numbers.isEmpty() && !rule.Numbers.contains(number))
            continue;
        switch (rule.Action) {
        case faDrop: decision.Drop = true; break;
        case faCorrupt: decision.Corrupt = true; break;
        case faNak: decision.Nak = true; break;
        // Delays of several matching rules add up, while a later truncate replaces an earlier
        // rule's byte count and a later reply replaces an earlier payload.
        case faDelay: decision.DelayMs += rule.Value; break;
        case faClose: decision.Close = true; break;
        case faNakToPc: decision.NakToPc = true; break;
        case faTruncate: decision.TruncateTo = rule.Value; break;
        case faRepeat: decision.Repeat = true; break;
        // Besides dropping this answer, it sets FMuted, so every following request starts out
        // dropped.
        case faMute: FMuted = decision.Drop = true; break;
        case faReply:
            decision.Reply = true;
            decision.ReplyPayload = rule.Payload;
            break;
        }
    }
    return decision;
}
