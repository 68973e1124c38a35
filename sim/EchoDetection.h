#pragma once

#include <QVector>

#include <array>

// The measuring parameters as the simulated sensor keeps them: times in ns,
// levels as fractions of full scale, speeds in m/s.
struct TSimSensorParameters
{
    struct TClip { bool Enable = false; bool Invert = false; double Start = 0; double Level = 0; };
    struct TRest { bool Enable = false; double Start = 0; double Level = 0; };
    struct TExp { bool Enable = false; double Start = 0; double End = 0; };

    int Range = 0;             // 0..4
    bool Optimize = false;
    bool SuppressMultiEchos = false;
    double CouplingTime = 45;  // the coupling echo must follow the tip echo within this time
    int Analyse = 0;           // 0 all, 1 first, 2 last, 3 highest, 4 selected
    int ClipMode = 0;          // 0 global, 1 domain, 2 variable
    int ExtremaMode = 0;
    double PosClip = 0.03;
    double NegClip = -0.03;
    double MinStep = 0.005;
    std::array<TClip, 8> Clip{};
    double VariableClipStart = 0;
    double HeadEchoPos = 3900;
    double HeadEchoStart = 3880;
    double HeadEchoEnd = 3920;
    quint8 EchoSelect = 0xFF;  // bit n-1: echo n
    bool RestFlag = false;
    std::array<TRest, 8> Rest{};
    int LayerMax = 0;          // 0: unknown (up to 5)
    std::array<qint32, 8> Speed{2375, 2375, 2375, 2375, 2375, 2375, 2375, 2375};
    bool ExpFlag = false;
    std::array<TExp, 8> Exp{};
};

// One detected echo and the rule that discarded it.
struct TSimDetectedEcho
{
    double Position = 0;   // ns
    double Amplitude = 0;  // fraction
    int SampleIndex = 0;
    quint8 Flags = 0;      // bit 7 used; bits 0..5 the discarding rule
};

struct TSimEvaluation
{
    bool HasTip = false;
    bool HasCoupling = false;
    TSimDetectedEcho Tip;       // "Y"
    TSimDetectedEcho Coupling;  // "Z"
    QVector<TSimDetectedEcho> Candidates; // echoes after the coupling echo, at most 8
    QVector<double> Readings;   // µm, at most 8
    double CouplingFactor = 0;
    std::array<double, 7> VariableClipTimes{}; // absolute times, 0 when none
};

// Finds the echoes in a raw signal the way the parameters say: clip levels
// (global, per domain or variable), blocked and expectancy domains, echo
// selection, layer limit and multiple-echo suppression; the readings use the
// configured speeds.
class TEchoDetection
{
public:
    enum TFlag : quint8 {
        efSelection = 0x01,
        efBlocked = 0x02,
        efExpectancy = 0x04,
        efLayerLimit = 0x08,
        efMultiple = 0x10,
        efTip = 0x20,
        efUsed = 0x80,
    };
    static constexpr int MaxCandidates = 8;

    static TSimEvaluation Evaluate(const QVector<double> &signal, const TSimSensorParameters &p, double correction);

private:
    struct TRegion { int Peak; double Position; double Amplitude; };
    static QVector<TRegion> FindRegions(const QVector<double> &signal, const TSimSensorParameters &p, double dt,
                                        double couplingTime, int from);
    static TRegion Refine(const QVector<double> &signal, int peak, double dt);
    static void ApplyRules(TSimEvaluation &e, const TSimSensorParameters &p);
    static bool Blocked(const TSimSensorParameters &p, double sinceCoupling, double amplitude);
};
