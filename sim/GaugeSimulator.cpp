/*
 * Plays the gauge's side of the serial link. Bytes from the PC go through the frame assembler into
 * HandleFrame, which hands frames for a registered address to that device's responder, NAKs
 * requests with a bad checksum, and passes other requests to HandleRequest. There the fault plan
 * may supply an answer in place of TGaugeServer's, then BuildAnswerFrame encodes the answer with
 * the shared codec state and Emit paces it onto Output(). Data-output telegrams from the timer or
 * from Measure take the same codec and Emit path, so FLineFreeUs keeps every outgoing frame in
 * order.
 */
#include "GaugeSimulator.h"

#include "Scenario.h"

#include "comm/ports/LoopbackPort.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Addresses on the line: the gauge answers as 53 to the PC at 127, and the sensor responder is
// registered at 99.
constexpr quint8 GaugeAddress = 53;
constexpr quint8 PcAddress = 127;
constexpr quint8 SensorAddress = 99;
constexpr quint8 DataOutputCommand = 'D';
// Eeprom key whose value switches the data output; DataOutputOn treats value 2, or the key being
// absent, as on.
const QString DataOutputSwitch = QStringLiteral("ConfExtDataOut");

QByteArray FrameBytes(const TBuffer &frame)
{
    return frame.Content();
}

} // namespace

// FModel is declared before FServer, so the model exists when the server binds its reference to
// it; reordering those members would hand the server a dangling reference.
TGaugeSimulator::TGaugeSimulator(QObject *parent)
    : QObject(parent), FModel(std::make_unique<TGaugeModel>()), FServer(*FModel)
{
    FClock.start();
    ResetLink();
}

TGaugeSimulator::~TGaugeSimulator() = default;

// An existing path wins. Otherwise ".json" is appended and the source scenario folder is tried
// before the resource folder. When neither has the file, the name comes back unchanged so the open
// error names what was asked for.
QString TGaugeSimulator::ScenarioPath(const QString &nameOrPath)
{
    if (QFileInfo::exists(nameOrPath))
        return nameOrPath;
    const QString file = nameOrPath.endsWith(QLatin1String(".json")) ? nameOrPath : nameOrPath + QLatin1String(".json");
    for (const QString &folder : {QStringLiteral(GAUGE_SCENARIO_DIR "/"), QStringLiteral(":/sim/scenarios/")})
        if (QFileInfo::exists(folder + file))
            return folder + file;
    return nameOrPath;
}

// Every failure returns null and, when error is given, a message prefixed with the resolved file.
// The data-output timer starts only after a successful load.
std::unique_ptr<TGaugeSimulator> TGaugeSimulator::FromScenario(const QString &path, QString *error)
{
    const QString file = ScenarioPath(path);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read scenario %1: %2").arg(file, in.errorString());
        return nullptr;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &parseError);
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("%1: %2 at offset %3").arg(file, parseError.errorString()).arg(parseError.offset);
        return nullptr;
    }
    auto sim = std::make_unique<TGaugeSimulator>();
    QString why;
    if (!sim->LoadScenario(document.object(), &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, why);
        return nullptr;
    }
    sim->StartDataOutput();
    return sim;
}

bool TGaugeSimulator::LoadScenario(const QJsonObject &json, QString *error)
{
    // Short-circuits: the data-output plan is not read when the scenario fails, but a failing
    // data-output plan leaves the model already loaded.
    if (!TScenario::Load(json, *FModel, FFaults, error) || !FDataOutput.Load(json.value(QStringLiteral("dataOutput")), error))
        return false;
    const QJsonValue sensor = json.value(QStringLiteral("ultrasonicSensor"));
    // The sensor is attached only when "ultrasonicSensor" is an object; other values are silently
    // ignored.
    if (sensor.isObject())
        AttachUltrasonicSensor(TUltrasonicSensor::FromJson(sensor.toObject(), FModel->SensorVersion));
    return true;
}

// The lambdas hold raw pointers. This works because pcEnd keeps both the simulator and the gauge
// end alive, and the connections die with the simulator they use as context.
std::unique_ptr<TGaugePort> TGaugeSimulator::Attach(std::shared_ptr<TGaugeSimulator> sim)
{
    auto [pcEnd, gaugeEnd] = TLoopbackPort::CreatePair();
    TLoopbackPort *gauge = gaugeEnd.get();
    TGaugeSimulator *simulator = sim.get();
    gauge->SetDataHandler([simulator](const quint8 *data, int size) {
        simulator->Receive(QByteArray(reinterpret_cast<const char *>(data), size));
    });
    QObject::connect(simulator, &TGaugeSimulator::Output, simulator, [gauge](const QByteArray &bytes) {
        gauge->Write(bytes);
    });
    QObject::connect(simulator, &TGaugeSimulator::LinkClosed, simulator, [gauge] { gauge->HangUp(); });
    pcEnd->KeepAlive(std::move(sim));
    pcEnd->KeepAlive(std::shared_ptr<TLoopbackPort>(std::move(gaugeEnd)));
    return std::move(pcEnd);
}

// The previous trace is kept when the new file cannot be opened; an existing file is truncated.
bool TGaugeSimulator::OpenTrace(const QString &path, QString *error)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot write trace %1: %2").arg(path, file->errorString());
        return false;
    }
    FTrace = std::move(file);
    return true;
}

// Fresh codec state with the gauge's own addresses, an empty assembler, and any file opened by an
// earlier connection closed.
void TGaugeSimulator::ResetLink()
{
    FCodec = TCodecState();
    FCodec.TransmitAdr = GaugeAddress;
    FCodec.ReceiveAdr = PcAddress;
    FAssembler.Clear();
    FModel->OpenFile.reset();
}

void TGaugeSimulator::Receive(const QByteArray &bytes)
{
    for (char c : bytes)
        if (FAssembler.Feed(quint8(c)))
            HandleFrame(FAssembler.Frame());
}

void TGaugeSimulator::HandleFrame(const TBuffer &frame)
{
    // Sub-addressed requests (high bit set, other than 255) are dropped without an answer.
    if (frame.Count() >= 2 && (frame[2] & 0x80) && frame[2] != 255) {
        Trace(QStringLiteral(">"), QStringLiteral("ignored: sub-addressed request"), FrameBytes(frame));
        return;
    }
    // Frames for a registered device bypass the gauge's codec entirely, so its state stays
    // untouched.
    if (frame.Count() >= 2 && FResponders.count(frame[2])) {
        HandleOtherDevice(frame[2], frame);
        return;
    }
    TTelegramData telegram;
    const TErrMsg result = DecodeFrame(FCodec, frame, telegram);
    const bool request = telegram.Kind == fkRequest || telegram.Kind == fkRequestForm3;
    // Only a request with a bad checksum gets a "garbled" broadcast NAK; any other decode error or
    // non-request frame is dropped.
    if (result == emBadCheckSum && request) {
        Trace(QStringLiteral(">"), QStringLiteral("garbled request (checksum)"), FrameBytes(frame));
        TSimAnswer nak;
        nak.Kind = TSimAnswer::akNakBroadcast;
        nak.NakCode = sncGarbled;
        Emit(BuildAnswerFrame(nak, 0), frame.Count(), 0, false);
        return;
    }
    if (result != emNone || !request) {
        if (result == emNone)
            Trace(QStringLiteral(">"), QStringLiteral("ignored: frame kind %1").arg(telegram.Kind), FrameBytes(frame));
        return;
    }
    HandleRequest(telegram, frame.Count());
}

QString TGaugeSimulator::Subject(const QString &commandName, const QByteArray &data) const
{
    // "*FPW id sub ..." and "*FPR id sub": the parameter's name. "*FPR idx"
    // reads an entry of the parameter table, which has no subject.
    if ((commandName == QLatin1String("*FPW") || commandName == QLatin1String("*FPR")) && data.size() >= 4)
        if (const TSimParamDef *def = FModel->ParamById(quint8(data[2])))
            return def->Name;
    return {};
}

void TGaugeSimulator::HandleRequest(const TTelegramData &telegram, int frameLength)
{
    // The telegram stores the command as AnswerByte; adding 32 restores the byte the server and
    // the names expect.
    const quint8 command = quint8(telegram.AnswerByte + 32);
    const QByteArray data = telegram.Data.Content();
    const QString name = TGaugeServer::CommandName(command, data);
    FModel->LargestRequest = std::max(FModel->LargestRequest, frameLength);
    const TFaultPlan::TDecision fault = FFaults.Next(name, Subject(name, data));
    Trace(QStringLiteral(">"), QStringLiteral("#%1 %2").arg(FFaults.Requests()).arg(TGaugeServer::Describe(command, data)));

    TSimAnswer answer;
    if (const std::optional<TSimAnswer> faulty = FaultAnswer(fault, command, name)) {
        answer = *faulty;
    } else {
        const bool outputWas = DataOutputOn();
        answer = FServer.Handle(command, data);
        // A baud-rate change through *SGB moves the pacing to 115200, but only when pacing was on.
        if (name == QLatin1String("*SGB") && FBaud > 0)
            FBaud = 115200;
        // Each change of the data-output switch made by a request is recorded for State().
        if (DataOutputOn() != outputWas)
            FDataOutputSwitches.append(FModel->Eeprom.value(DataOutputSwitch).Value);
    }
    // Truncation applies to kind-6 answers only; NAKs keep their shape.
    if (fault.TruncateTo >= 0 && answer.Kind == TSimAnswer::akAnswer)
        answer.Payload.truncate(fault.TruncateTo);
    // The stored answer is the truncated one, so a later "repeat" fault replays exactly what went
    // out.
    FLastAnswers.insert(name, answer);
    if (answer.Kind == TSimAnswer::akNone) {
        Trace(QStringLiteral("<"), QStringLiteral("no answer"));
        // With no answer, a close fault still hangs up after its delay; the empty bytes take no
        // line time.
        if (fault.Close)
            Emit({}, frameLength, fault.DelayMs, true);
        return;
    }
    QByteArray frame = BuildAnswerFrame(answer, command);
    // Flips the low bit of the second-to-last byte, so the frame goes out damaged.
    if (fault.Corrupt && frame.size() >= 2)
        frame[frame.size() - 2] = char(quint8(frame[frame.size() - 2]) ^ 0x01);

    QString text;
    switch (answer.Kind) {
    case TSimAnswer::akAnswer:
        text = QStringLiteral("answer %1 bytes%2").arg(answer.Payload.size()).arg(answer.Encode ? QStringLiteral(" encoded") : QString());
        break;
    case TSimAnswer::akNakToSender:
        text = QStringLiteral("NAK %1 to PC").arg(answer.NakCode);
        break;
    default:
        text = QStringLiteral("NAK %1 to 255, error byte %2").arg(answer.NakCode).arg(FModel->ErrorByte);
        break;
    }
    if (fault.Any())
        text += QStringLiteral(" [%1]").arg(fault.Text());
    Trace(QStringLiteral("<"), text, frame);
    // A dropped answer is still traced and still waits for its delay before a requested close.
    Emit(fault.Drop ? QByteArray() : frame, frameLength, fault.DelayMs, fault.Close);
    // Key "O" measures, after the key's answer went out.
    if (name == QLatin1String("*K") && data == "O" && answer.Kind == TSimAnswer::akAnswer) {
        // Without an earlier reading the base is 120.0. With ReadingsMeasured 3 the reading is 120
        // + 1.7 + 1.8 = 123.5; the count cycles through five offsets.
        const double base = FModel->LastReading > 0 ? FModel->LastReading : 120.0;
        Measure(std::round((base + 1.7 + (FModel->ReadingsMeasured % 5) * 0.6) * 10) / 10);
    }
}

// Each device gets its own codec state, sending as its address to the PC. Registering the same
// address again replaces the earlier responder.
void TGaugeSimulator::SetResponder(quint8 address, TResponder responder, TNamer namer)
{
    TCodecState codec;
    codec.TransmitAdr = address;
    codec.ReceiveAdr = PcAddress;
    FResponders[address] = {std::move(responder), std::move(namer), codec};
}

void TGaugeSimulator::AttachUltrasonicSensor(const TUltrasonicSensor &sensor)
{
    // The simulator owns a copy of the sensor. The captured raw pointers stay valid while FSensor
    // and FModel live.
    FSensor = std::make_unique<TUltrasonicSensor>(sensor);
    TUltrasonicSensor *device = FSensor.get();
    TGaugeModel *model = FModel.get();
    SetResponder(
        SensorAddress,
        [device, model](quint8 command, const QByteArray &data) {
            // Outside sensor service mode the sensor stays silent, like an absent device.
            if (!model->SensorServiceMode) {
                TSimAnswer none;
                none.Kind = TSimAnswer::akNone;
                return none;
            }
            return device->Handle(command, data);
        },
        [device](quint8 command, const QByteArray &data) { return device->CommandName(command, data); });
}

std::optional<TSimAnswer> TGaugeSimulator::FaultAnswer(const TFaultPlan::TDecision &fault, quint8 command, const QString &key) const
{
    TSimAnswer answer;
    // Priority is broadcast NAK, then NAK to the PC, then a scripted reply, then repeat. A repeat
    // with nothing stored falls through to the device's own answer.
    if (fault.Nak) {
        answer.Kind = TSimAnswer::akNakBroadcast;
        answer.NakCode = sncGarbled;
    } else if (fault.NakToPc) {
        answer.Kind = TSimAnswer::akNakToSender;
        answer.NakCode = sncUnknownCommand;
    } else if (fault.Reply) {
        answer.Payload = fault.ReplyPayload;
        // A scripted reply is encoded when the command was starred or the payload holds 4, 5 or a
        // byte of 128 or more.
        answer.Encode = (command & 0x80) != 0
            || std::any_of(answer.Payload.begin(), answer.Payload.end(), [](char c) { return quint8(c) == 4 || quint8(c) == 5 || quint8(c) >= 128; });
    } else if (fault.Repeat && FLastAnswers.contains(key)) {
        answer = FLastAnswers.value(key);
    } else {
        return std::nullopt;
    }
    return answer;
}

void TGaugeSimulator::HandleOtherDevice(quint8 address, const TBuffer &frame)
{
    TOtherDevice &device = FResponders[address];
    TTelegramData telegram;
    // Undecodable frames for another device are dropped silently; no garbled NAK is sent for them.
    if (DecodeFrame(device.Codec, frame, telegram) != emNone
        || (telegram.Kind != fkRequest && telegram.Kind != fkRequestForm3))
        return;
    const quint8 command = quint8(telegram.AnswerByte + 32);
    const QByteArray data = telegram.Data.Content();
    const QString name = device.Namer ? device.Namer(command, data) : TGaugeServer::CommandName(command, data);
    const TFaultPlan::TDecision fault = FFaults.Next(name);
    Trace(QStringLiteral(">"), QStringLiteral("#%1 @%2 %3").arg(FFaults.Requests()).arg(address).arg(name));
    // The "@address" prefix keeps the device's stored answers apart from the gauge's answers under
    // the same command word.
    const QString key = QStringLiteral("@%1 %2").arg(address).arg(name);
    const std::optional<TSimAnswer> faulty = FaultAnswer(fault, command, key);
    TSimAnswer answer = faulty ? *faulty : device.Responder(command, data);
    if (fault.TruncateTo >= 0 && answer.Kind == TSimAnswer::akAnswer)
        answer.Payload.truncate(fault.TruncateTo);
    FLastAnswers.insert(key, answer);
    if (answer.Kind == TSimAnswer::akNone)
        return;
    // BuildAnswerFrame always uses FCodec, so the device's codec is swapped in for the build and
    // swapped back afterwards, keeping the gauge's sequence state separate.
    std::swap(device.Codec, FCodec);
    QByteArray bytes = BuildAnswerFrame(answer, command);
    std::swap(device.Codec, FCodec);
    if (fault.Corrupt && bytes.size() >= 2)
        bytes[bytes.size() - 2] = char(quint8(bytes[bytes.size() - 2]) ^ 0x01);
    Trace(QStringLiteral("<"), QStringLiteral("@%1 answer %2 bytes%3").arg(address).arg(answer.Payload.size())
                                   .arg(fault.Any() ? QStringLiteral(" [%1]").arg(fault.Text()) : QString()), bytes);
    Emit(fault.Drop ? QByteArray() : bytes, frame.Count(), fault.DelayMs, fault.Close);
}

QByteArray TGaugeSimulator::BuildAnswerFrame(const TSimAnswer &answer, quint8 commandByte)
{
    TBuffer request;
    TBuffer frame;
    if (answer.Kind == TSimAnswer::akAnswer) {
        // Selector 32 is kept for ping answers. A command whose low 7 bits are 32 answers with 33
        // instead, and the encoded flag goes into the high bit.
        quint8 selector = answer.Ping ? 32 : quint8(commandByte & 0x7F);
        if (selector == 32 && !answer.Ping)
            selector = 33;
        if (answer.Encode)
            selector |= 0x80;
        request.Append(selector);
        request.Append(answer.Payload);
        BuildFrame(FCodec, fkAnswer, 0, request, frame);
        return FrameBytes(frame);
    }
    // A NAK carries one zero byte. Its answer byte is the code plus 32, e.g. sncGarbled 3 gives
    // 35.
    request.Append(quint8(0));
    const quint8 sender = FCodec.LastSourceAdr;
    const quint8 subAddress = FCodec.LastSubAdr;
    // A broadcast NAK is sent to 255 with sub-address 0. The saved sender is restored afterwards
    // so the next answer goes back to the real requester.
    if (answer.Kind == TSimAnswer::akNakBroadcast) {
        FCodec.LastSourceAdr = 255;
        FCodec.LastSubAdr = 0;
    }
    BuildFrame(FCodec, fkNak, quint8(answer.NakCode + 32), request, frame);
    FCodec.LastSourceAdr = sender;
    FCodec.LastSubAdr = subAddress;
    return FrameBytes(frame);
}

void TGaugeSimulator::Emit(const QByteArray &bytes, int requestLength, int delayMs, bool close)
{
    const qint64 now = FClock.nsecsElapsed() / 1000;
    qint64 due = now + qint64(delayMs) * 1000;
    // A gauge answers in order: an answer never overtakes a delayed one.
    if (!bytes.isEmpty()) {
        // Line time counts request and answer at 10 bits per byte. For example, 10 + 20 bytes at
        // 9600 baud take 300 × 10⁶ / 9600 = 31250 µs.
        const qint64 lineUs = FBaud > 0 ? qint64(requestLength + bytes.size()) * 10 * 1000000 / FBaud : 0;
        // Starting no earlier than FLineFreeUs queues this frame behind any still-pending one;
        // empty bytes never reserve line time.
        due = qMax(due, FLineFreeUs) + lineUs;
        FLineFreeUs = due;
    }
    const qint64 waitUs = due - now;
    if (waitUs <= 0) {
        if (!bytes.isEmpty())
            emit Output(bytes);
        if (close)
            emit LinkClosed();
        return;
    }
    // Rounds up to whole milliseconds, so 31250 µs waits 32 ms and never fires early.
    QTimer::singleShot(int((waitUs + 999) / 1000), Qt::PreciseTimer, this, [this, bytes, close] {
        if (!bytes.isEmpty())
            emit Output(bytes);
        if (close)
            emit LinkClosed();
    });
}

void TGaugeSimulator::Measure(double micrometres)
{
    const int number = FModel->Measure(micrometres);
    // A measured value replaces any text a data-output item put on the display.
    FModel->DisplayValue.clear();
    SendDataOutput(QStringLiteral("%1 %2 %3").arg(number).arg(micrometres, 0, 'f', 1).arg(FModel->UnitText).toLatin1());
}

void TGaugeSimulator::SendDataOutput(const QByteArray &text)
{
    if (!DataOutputOn())
        return;
    // Bytes that would break the framing or pass for an encoded payload go
    // 7-bit encoded, which the starred command byte asks for.
    bool encode = false;
    for (char c : text)
        encode = encode || quint8(c) >= 0x80 || c == 4 || c == 5;
    TBuffer request;
    request.Append(quint8(DataOutputCommand | (encode ? 0x80 : 0)));
    request.Append(text);
    TBuffer frame;
    // A frame the codec cannot build is neither recorded nor sent.
    if (BuildFrame(FCodec, fkRequest, 0, request, frame) != emNone)
        return;
    FDataOutputSent.append(QString::fromLatin1(text));
    Trace(QStringLiteral("<"), QStringLiteral("data output \"%1\"").arg(QString::fromLatin1(text)), FrameBytes(frame));
    // Request length 0: an unsolicited telegram has no request to share the line time with.
    Emit(FrameBytes(frame), 0, 0, false);
}

bool TGaugeSimulator::DataOutputOn() const
{
    auto it = FModel->Eeprom.constFind(DataOutputSwitch);
    return it == FModel->Eeprom.cend() || it->Value == 2;
}

void TGaugeSimulator::StartDataOutput()
{
    if (FDataOutput.Empty())
        return;
    // Removes earlier timeout handlers so repeated starts do not stack ticks.
    FDataOutputTimer.disconnect();
    connect(&FDataOutputTimer, &QTimer::timeout, this, [this] {
        // While the output is off, ticks are skipped without using up plan items.
        if (!DataOutputOn())
            return;
        const TDataOutputPlan::TItem *item = FDataOutput.Next();
        if (!item) {
            // Stops once the plan has no more items.
            FDataOutputTimer.stop();
            return;
        }
        if (item->Reading) {
            Measure(*item->Reading);
            return;
        }
        // A text shows on the display as the gauge would show its value.
        const QList<QByteArray> words = item->Text.simplified().split(' ');
        // Shows the second word, or the first when there is only one, cut to 8 characters: "12
        // 25.4 um" shows "25.4".
        FModel->DisplayValue = QString::fromLatin1(words.size() >= 2 ? words[1] : words[0]).left(8);
        SendDataOutput(item->Text);
    });
    FDataOutputTimer.start(FDataOutput.IntervalMs());
}

QJsonObject TGaugeSimulator::State() const
{
    QJsonObject json = TScenario::Save(*FModel);
    if (FSensor)
        json.insert(QStringLiteral("ultrasonicSensor"), FSensor->State());
    QJsonObject state = json.value(QStringLiteral("state")).toObject();
    QJsonArray switches;
    for (int value : FDataOutputSwitches)
        switches.append(value);
    // The data-output record goes inside the saved "state" object next to the model's own state.
    state.insert(QStringLiteral("dataOutput"), QJsonObject{{QStringLiteral("on"), DataOutputOn()},
                                                           {QStringLiteral("switches"), switches},
                                                           {QStringLiteral("sent"), QJsonArray::fromStringList(FDataOutputSent)}});
    json.insert(QStringLiteral("state"), state);
    return json;
}

bool TGaugeSimulator::WriteState(const QString &path, QString *error) const
{
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves the old
    // file intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    out.write(QJsonDocument(State()).toJson(QJsonDocument::Indented));
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

void TGaugeSimulator::Trace(const QString &direction, const QString &text, const QByteArray &bytes)
{
    if (!FTrace)
        return;
    // Milliseconds since construction with three decimals, then the direction and text. Bytes
    // follow in uppercase hex and each line is flushed at once.
    QString line = QStringLiteral("%1 %2 %3").arg(double(FClock.nsecsElapsed()) / 1e6, 10, 'f', 3).arg(direction, text);
    if (!bytes.isEmpty())
        line += QStringLiteral("  [%1]").arg(QString::fromLatin1(bytes.toHex(' ')).toUpper());
    FTrace->write(line.toUtf8() + '\n');
    FTrace->flush();
}
