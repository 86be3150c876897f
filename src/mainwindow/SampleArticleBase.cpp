/*
 * Builds a fixed catalogue of electrical supplies in memory and writes it to an article database
 * file. The Add functions push articles through a FamilyWriter, which fixes the family, supply
 * kind and discount and rounds the price. SampleArticles() builds the list once, so the file
 * written by WriteSampleArticleBase and the lookups of FindSampleArticle read the same data.
 * SampleEstimates.cpp finds its lines by reference, so a reference changed here may have to change
 * there too. Writing goes in order: create the file, append the families table, then fill articles
 * and families in one transaction.
 */
#include "mainwindow/SampleArticleBase.h"

#include "articles/FamiliesTree.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"

#include <QDate>
#include <QFile>

#include <cmath>

namespace mainwindow {

namespace {

// One row of the families tree. There is no parent field: the parent is the code whose digits
// start this one, so 1010 belongs under 10. SampleArticle::family holds the same text as `code`.
struct ArticleFamily {
    const char* code;
    const char* label;
};

// The families tree: each code under the code that begins it; the articles take the longer codes.
const ArticleFamily SampleFamilies[] = {
    {"10", "Câbles et conduits"},
    {"1010", "Câbles U-1000 R2V"},
    {"1020", "Fils H07V-U"},
    {"1030", "Conduits et accessoires"},
    {"1040", "Goulottes et moulures"},
    {"20", "Appareillage"},
    {"2010", "Commandes"},
    {"2020", "Prises de courant"},
    {"2030", "Communication"},
    {"2040", "Boîtes"},
    {"30", "Tableaux et protections"},
    {"3010", "Coffrets et accessoires"},
    {"3020", "Disjoncteurs"},
    {"3030", "Interrupteurs différentiels"},
    {"3040", "Commande et protection"},
    {"40", "Éclairage"},
    {"4010", "Éclairage intérieur"},
    {"4020", "Éclairage extérieur"},
    {"50", "Chauffage et ventilation"},
    {"5010", "Chauffage électrique"},
    {"5020", "Ventilation"},
};

const char* const SampleSupplier = "Distrib";
// Electrician; the team leader's kind is for labour lines.
constexpr int FitterTime = 1;
// The date of the prices.
const QDate SamplePriceDate(2026, 1, 5);

// Rounds to two decimals, halves away from zero. Prices derived by a factor need it: 0.28 * 0.9 =
// 0.252 is stored as 0.25.
double Cents(double value)
{
    return std::round(value * 100) / 100;
}

// Appends the articles of one family.
class FamilyWriter {
public:
    // The values given here apply to each article added later, so a family with another discount
    // or supply kind needs its own writer. `supplyKind` is a line number of Kinds in
    // SampleEstimates.cpp, 1 to 5.
    FamilyWriter(std::vector<SampleArticle>& articles, const char* family, int supplyKind, double discount)
        : articles_(articles), family_(QString::fromLatin1(family)), supplyKind_(supplyKind), discount_(discount)
    {
    }
    // `price` is before discount and `hours` is for one unit. Duplicate references are not
    // checked, and FindSampleArticle would return the first one, so callers must keep references
    // distinct.
    void add(const QString& description, const QString& reference, const char* unit, double price, double hours)
    {
        // The braces fill SampleArticle by position, so this order must follow its members.
        // Swapping the supply kind and the time kind, both int, would still compile.
        articles_.push_back({description, reference, family_, QString::fromLatin1(SampleSupplier),
                             QString::fromUtf8(unit), Cents(price), discount_, hours, supplyKind_, FitterTime});
    }

private:
    // The vector belongs to the caller and has to outlive the writer. It may reallocate as it
    // grows, since no pointer to an element is kept.
    std::vector<SampleArticle>& articles_;
    QString family_;
    int supplyKind_;
    double discount_;
};

// For literals with accents. Their bytes are UTF-8, where É takes two, so fromLatin1 would give
// two wrong characters.
QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// "1,5" from 1.5: the sections as the trade writes them.
QString Section(double value)
{
    // QString::number ignores the locale and writes a point, which the replacement looks for. A
    // whole section has none, so 4 gives "4".
    return QString::number(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

// "15" from 1.5: the same in a reference.
QString SectionCode(double value)
{
    // Without the point, 1.5 and 15 look alike, so a table with both would get duplicate
    // references. The sections used here, 1.5, 2.5, 4, 6, 10 and 16, stay distinct.
    return QString::number(value).remove(QLatin1Char('.'));
}

// A colour variant of a device. The name starts with a space and the code with a hyphen, so both
// can be appended as they are.
struct Finish {
    const char* name; // empty for white, the plain article
    const char* code;
    double factor;
};
// INT-SA at 4.20 also gives INT-SA-AN at 4.2 * 1.45 = 6.09 and INT-SA-AL at 4.2 * 1.7 = 7.14. The
// empty first entry keeps the bare reference, which the sample estimate looks up.
const Finish Finishes[] = {{"", "", 1.0}, {" anthracite", "-AN", 1.45}, {" aluminium", "-AL", 1.7}};

void AddCables(std::vector<SampleArticle>& articles)
{
    FamilyWriter cables(articles, "1010", 1, 25);
    const struct {
        const char* cores;
        const char* code;
        double section, price;
    } r2v[] = {{"2x", "2X", 1.5, 0.48}, {"3G", "3G", 1.5, 0.62}, {"3G", "3G", 2.5, 0.95}, {"3G", "3G", 4, 1.52},
               {"3G", "3G", 6, 2.9},    {"3G", "3G", 10, 4.6},   {"4G", "4G", 1.5, 0.85}, {"4G", "4G", 2.5, 1.3},
               {"5G", "5G", 1.5, 1.05}, {"5G", "5G", 2.5, 1.62}, {"5G", "5G", 4, 2.55},   {"5G", "5G", 6, 3.8},
               {"5G", "5G", 10, 6.2},   {"5G", "5G", 16, 9.4}};
    // 3G with 2.5 gives "Câble U-1000 R2V 3G2,5" and the reference R2V-3G25. Fitting takes 0.02
    // hours a metre up to and including 2.5 mm², 0.03 above.
    for (const auto& c : r2v)
        cables.add(Utf8("Câble U-1000 R2V ") + QLatin1String(c.cores) + Section(c.section),
                   QStringLiteral("R2V-") + QLatin1String(c.code) + SectionCode(c.section), "m", c.price,
                   c.section <= 2.5 ? 0.02 : 0.03);

    FamilyWriter wires(articles, "1020", 1, 30);
    const struct {
        const char* name;
        const char* code;
    } colours[] = {{"bleu", "BL"},   {"rouge", "RG"},  {"vert/jaune", "VJ"}, {"noir", "NR"},
                   {"marron", "MR"}, {"violet", "VI"}, {"orange", "OR"},     {"gris", "GR"}};
    const std::pair<double, double> sections[] = {{1.5, 0.18}, {2.5, 0.28}, {4, 0.45}, {6, 0.68}, {10, 1.1}};
    // Crosses five sections with eight colours, 40 wires. The price depends on the section alone:
    // H07-15-BL and H07-15-RG both cost 0.18.
    for (const auto& [section, price] : sections)
        for (const auto& colour : colours)
            wires.add(QStringLiteral("Fil H07V-U %1 mm² %2").arg(Section(section), Utf8(colour.name)),
                      QStringLiteral("H07-%1-%2").arg(SectionCode(section), QLatin1String(colour.code)), "m", price,
                      0.01);
}

void AddConduits(std::vector<SampleArticle>& articles)
{
    FamilyWriter conduits(articles, "1030", 1, 25);
    const std::pair<int, double> icta[] = {{16, 0.28}, {20, 0.35}, {25, 0.48}, {32, 0.72}, {40, 1.05}};
    // Each diameter yields a conduit by the metre, then a sleeve and a clip by the piece, priced
    // from the metre price. For 16: 0.28, then 0.252 stored as 0.25 and 0.168 stored as 0.17.
    for (const auto& [diameter, price] : icta) {
        conduits.add(QStringLiteral("Conduit ICTA %1").arg(diameter), QStringLiteral("ICTA-%1").arg(diameter), "m",
                     price, 0.015);
        conduits.add(QStringLiteral("Manchon ICTA %1").arg(diameter), QStringLiteral("MAN-%1").arg(diameter), "u",
                     price * 0.9, 0.02);
        conduits.add(QStringLiteral("Collier de fixation %1 mm").arg(diameter), QStringLiteral("COL-%1").arg(diameter),
                     "u", price * 0.6, 0.03);
    }
    const std::pair<int, double> irl[] = {{16, 0.42}, {20, 0.52}, {25, 0.7}, {32, 1.05}};
    // These tubes share diameters with the conduits above, so their sleeves take the prefix MIR
    // where the others have MAN. For 16, the elbow at 0.42 * 1.6 = 0.672 is stored as 0.67.
    for (const auto& [diameter, price] : irl) {
        conduits.add(QStringLiteral("Tube IRL %1 (barre de 2 m)").arg(diameter), QStringLiteral("IRL-%1").arg(diameter),
                     "m", price, 0.04);
        conduits.add(QStringLiteral("Coude IRL %1").arg(diameter), QStringLiteral("CDE-%1").arg(diameter), "u",
                     price * 1.6, 0.05);
        conduits.add(QStringLiteral("Manchon IRL %1").arg(diameter), QStringLiteral("MIR-%1").arg(diameter), "u",
                     price * 0.8, 0.03);
    }
    const std::pair<int, double> tpc[] = {{40, 1.15}, {63, 1.85}, {75, 2.4}, {90, 3.1}};
    for (const auto& [diameter, price] : tpc)
        conduits.add(QStringLiteral("Gaine TPC rouge %1 mm").arg(diameter), QStringLiteral("TPC-%1").arg(diameter), "m",
                     price, 0.05);

    FamilyWriter trunking(articles, "1040", 1, 25);
    const struct {
        const char* size;
        const char* code;
        double price;
    } ducts[] = {{"12x20", "1220", 1.6},
                 {"16x30", "1630", 2.3},
                 {"20x50", "2050", 3.9},
                 {"40x90", "4090", 12.5},
                 {"60x130", "60130", 19.8}};
    // The code is the size without its x, listed by hand. For 12x20 at 1.60: GOU-1220 by the
    // metre, then ANG-1220 at 1.44 and EMB-1220 at 0.80 by the piece.
    for (const auto& d : ducts) {
        trunking.add(Utf8("Moulure ou goulotte PVC blanc ") + QLatin1String(d.size),
                     QStringLiteral("GOU-") + QLatin1String(d.code), "m", d.price, 0.12);
        trunking.add(Utf8("Angle intérieur ") + QLatin1String(d.size), QStringLiteral("ANG-") + QLatin1String(d.code),
                     "u", d.price * 0.9, 0.05);
        trunking.add(Utf8("Embout ") + QLatin1String(d.size), QStringLiteral("EMB-") + QLatin1String(d.code), "u",
                     d.price * 0.5, 0.02);
    }
}

void AddWiringDevices(std::vector<SampleArticle>& articles)
{
    FamilyWriter controls(articles, "2010", 2, 35);
    const struct {
        const char* name;
        const char* code;
        double price, hours;
    } switches[] = {
        {"Interrupteur simple allumage", "INT-SA", 4.2, 0.25},    {"Interrupteur va-et-vient", "INT-VV", 4.9, 0.3},
        {"Interrupteur double allumage", "INT-DA", 7.8, 0.35},    {"Bouton-poussoir", "BP", 5.6, 0.25},
        {"Interrupteur de volet roulant", "INT-VR", 14.9, 0.4},   {"Variateur LED 300 W", "VAR-300", 32.5, 0.35},
        {"Détecteur de mouvement encastré", "DET-ENC", 48.0, 0.4}};
    // Seven controls in three finishes give 21 articles. The finish changes the price and leaves
    // the hours alone.
    for (const auto& s : switches)
        for (const Finish& finish : Finishes)
            controls.add(Utf8(s.name) + Utf8(finish.name), QLatin1String(s.code) + QLatin1String(finish.code), "u",
                         s.price * finish.factor, s.hours);

    FamilyWriter sockets(articles, "2020", 2, 35);
    const struct {
        const char* name;
        const char* code;
        double price, hours;
    } outlets[] = {{"Prise 2P+T 16 A", "PC-16", 5.4, 0.3},
                   {"Double prise 2P+T 16 A", "PC-16D", 11.2, 0.4},
                   {"Prise 2P+T 16 A à puits", "PC-16P", 7.6, 0.3},
                   {"Prise 2P+T 16 A avec chargeur USB A+C", "PC-USB", 34.9, 0.35},
                   {"Prise 20 A spécialisée", "PC-20", 9.8, 0.35},
                   {"Sortie de câble 32 A", "SC-32", 12.5, 0.4}};
    for (const auto& o : outlets)
        for (const Finish& finish : Finishes)
            sockets.add(Utf8(o.name) + Utf8(finish.name), QLatin1String(o.code) + QLatin1String(finish.code), "u",
                        o.price * finish.factor, o.hours);
    // These sockets have a single finish and stay out of the loop. Their suffix E has no hyphen,
    // which keeps it apart from the finish codes.
    sockets.add(Utf8("Prise 2P+T 16 A étanche IP55 saillie"), QStringLiteral("PC-16E"), "u", 12.4, 0.35);
    sockets.add(Utf8("Double prise 2P+T étanche IP55 saillie"), QStringLiteral("PC-16DE"), "u", 21.5, 0.45);

    FamilyWriter network(articles, "2030", 2, 30);
    for (const Finish& finish : Finishes) {
        network.add(Utf8("Prise RJ45 catégorie 6 STP") + Utf8(finish.name),
                    QStringLiteral("RJ45-6") + QLatin1String(finish.code), "u", 16.8 * finish.factor, 0.4);
        network.add(Utf8("Prise TV simple") + Utf8(finish.name), QStringLiteral("TV-S") + QLatin1String(finish.code),
                    "u", 12.9 * finish.factor, 0.35);
    }
    network.add(Utf8("Coffret de communication grade 2 TV"), QStringLiteral("COM-G2"), "u", 189.0, 2.0);
    network.add(Utf8("Coffret de communication grade 3 TV"), QStringLiteral("COM-G3"), "u", 264.0, 2.5);
    // The cables of this family carry the writer's supply kind 2, not the kind 1 of those in
    // AddCables.
    network.add(Utf8("Câble catégorie 6 F/UTP 4 paires"), QStringLiteral("CAT6-4P"), "m", 0.78, 0.02);
    network.add(Utf8("Câble coaxial 17 VATC"), QStringLiteral("COAX-17"), "m", 0.65, 0.02);

    FamilyWriter boxes(articles, "2040", 2, 35);
    boxes.add(Utf8("Boîte d'encastrement"), QStringLiteral("BE-67"), "u", 0.45, 0.15);
    // Starts at 2 because the single box, BE-67, has its own line and no count in its reference.
    // Two posts cost 0.45 * 2 + 0.35 = 1.25 and take 0.26 hours.
    for (int posts = 2; posts <= 4; ++posts)
        boxes.add(QStringLiteral("Boîte d'encastrement %1 postes").arg(posts), QStringLiteral("BE-67-%1").arg(posts),
                  "u", 0.45 * posts + 0.35, 0.1 + 0.08 * posts);
    for (int posts = 1; posts <= 3; ++posts)
        boxes.add(posts == 1 ? Utf8("Boîte cloison creuse 1 poste")
                             : QStringLiteral("Boîte cloison creuse %1 postes").arg(posts),
                  QStringLiteral("BCC-%1").arg(posts), "u", 0.85 * posts + 0.4, 0.15 + 0.08 * posts);
    boxes.add(Utf8("Boîte de centre DCL"), QStringLiteral("DCL-67"), "u", 3.1, 0.2);
    boxes.add(Utf8("Boîte de centre DCL cloison creuse"), QStringLiteral("DCL-CC"), "u", 3.6, 0.2);
    // The divisor is 40.0 to keep the fraction: 150 mm gives 1.4 + 3.75 = 5.15, where integer
    // division would give 4.40.
    for (const int size : {80, 100, 150})
        boxes.add(QStringLiteral("Boîte de dérivation étanche %1 mm").arg(size), QStringLiteral("BD-%1").arg(size), "u",
                  1.4 + size / 40.0, 0.25);
    boxes.add(Utf8("Boîte de dérivation à encastrer"), QStringLiteral("BD-ENC"), "u", 2.6, 0.25);
}

void AddPanels(std::vector<SampleArticle>& articles)
{
    FamilyWriter panels(articles, "3010", 3, 30);
    const std::pair<int, double> enclosures[] = {{1, 32.0}, {2, 68.0}, {3, 118.0}, {4, 159.0}};
    // The reference joins the rows and the modules, 13 a row. Three rows give COF-339, which the
    // sample estimate uses, with 0.2 + 0.2 * 3 = 0.8 hours.
    for (const auto& [rows, price] : enclosures)
        panels.add(rows == 1 ? Utf8("Coffret 1 rangée 13 modules")
                             : QStringLiteral("Coffret %1 rangées %2 modules").arg(rows).arg(13 * rows),
                   QStringLiteral("COF-%1%2").arg(rows).arg(13 * rows), "u", price, 0.2 + 0.2 * rows);
    panels.add(Utf8("Peigne d'alimentation 13 modules phase+neutre"), QStringLiteral("PEI-13"), "u", 8.9, 0.1);
    panels.add(Utf8("Bornier de terre 15 trous"), QStringLiteral("BRN-15"), "u", 4.2, 0.1);
    panels.add(Utf8("Bornier de répartition 4 pôles 125 A"), QStringLiteral("REP-125"), "u", 38.0, 0.25);
    panels.add(Utf8("Obturateur 5 modules"), QStringLiteral("OBT-5"), "u", 1.6, 0.02);
    panels.add(Utf8("Porte-étiquettes et repères"), QStringLiteral("ETQ-13"), "u", 3.4, 0.1);

    FamilyWriter breakers(articles, "3020", 3, 30);
    const std::pair<int, double> ratings[] = {{2, 11.8},  {6, 10.2},  {10, 9.8},  {16, 9.8},
                                              {20, 10.9}, {25, 12.6}, {32, 13.9}, {40, 19.5}};
    // The listed prices are those of curve C; curve D costs 1.6 times as much. DJ-16C is 9.80 and
    // DJ-16D 15.68, the letter keeping the two series apart.
    for (const char curve : {'C', 'D'})
        for (const auto& [rating, price] : ratings)
            breakers.add(QStringLiteral("Disjoncteur %1 A courbe %2").arg(rating).arg(QLatin1Char(curve)),
                         QStringLiteral("DJ-%1%2").arg(rating).arg(QLatin1Char(curve)), "u",
                         curve == 'C' ? price : price * 1.6, 0.1);
    // Reuses the ratings table from 10 to 32 A, which leaves out 2, 6 and 40 and gives five
    // articles. At 16 A: 9.8 * 6.5 = 63.70.
    for (const auto& [rating, price] : ratings)
        if (rating >= 10 && rating <= 32)
            breakers.add(Utf8("Disjoncteur différentiel %1 A 30 mA type A").arg(rating),
                         QStringLiteral("DDR-%1A").arg(rating), "u", price * 6.5, 0.15);

    FamilyWriter residual(articles, "3030", 3, 30);
    const std::pair<const char*, double> types[] = {{"AC", 1.0}, {"A", 1.55}, {"F", 2.3}, {"Hpi", 2.1}};
    const std::pair<int, double> sizes[] = {{25, 46.0}, {40, 62.26}, {63, 88.0}};
    // Sizes are priced for type AC, and the factor gives the other types: ID-40A-30 is 62.26 *
    // 1.55 = 96.503, stored as 96.50. Capitals apply to the reference alone, so Hpi gives
    // ID-25HPI-30.
    for (const auto& [type, factor] : types)
        for (const auto& [rating, price] : sizes)
            residual.add(Utf8("Interrupteur différentiel %1 A 30 mA type %2").arg(rating).arg(QLatin1String(type)),
                         QStringLiteral("ID-%1%2-30").arg(rating).arg(QString::fromLatin1(type).toUpper()), "u",
                         price * factor, 0.25);

    FamilyWriter control(articles, "3040", 3, 30);
    control.add(Utf8("Parafoudre monophasé 20 kA"), QStringLiteral("PAR-20"), "u", 89.0, 0.3);
    control.add(Utf8("Télérupteur 16 A"), QStringLiteral("TLR-16"), "u", 24.5, 0.2);
    control.add(Utf8("Minuterie d'escalier"), QStringLiteral("MIN-16"), "u", 31.0, 0.25);
    control.add(Utf8("Horloge programmable journalière"), QStringLiteral("HOR-J"), "u", 42.0, 0.3);
    control.add(Utf8("Délesteur 2 voies"), QStringLiteral("DEL-2"), "u", 118.0, 0.5);
    control.add(Utf8("Interrupteur général 2P 40 A"), QStringLiteral("IG-40"), "u", 21.5, 0.15);
    control.add(Utf8("Interrupteur général 2P 63 A"), QStringLiteral("IG-63"), "u", 27.9, 0.15);
    for (const std::pair<int, double>& contactor : {std::pair{20, 27.0}, std::pair{25, 31.5}, std::pair{40, 44.0}})
        control.add(QStringLiteral("Contacteur heures creuses %1 A").arg(contactor.first),
                    QStringLiteral("CHC-%1").arg(contactor.first), "u", contactor.second, 0.25);
}

void AddLighting(std::vector<SampleArticle>& articles)
{
    FamilyWriter inside(articles, "4010", 4, 20);
    for (const int watts : {5, 7})
        for (const std::pair<const char*, const char*>& colour : {std::pair{"blanc", "BL"}, std::pair{"noir", "NR"}})
            inside.add(QStringLiteral("Spot LED encastré %1 W %2").arg(watts).arg(Utf8(colour.first)),
                       QStringLiteral("SPOT-%1-%2").arg(watts).arg(QLatin1String(colour.second)), "u",
                       11.5 + watts * 1.2, 0.3);
    // A fixed part plus a part per watt: 12 W gives 19 + 13.2 = 32.20. The strips below work the
    // same way by length, 60 cm giving 14 + 10.8 = 24.80.
    for (const int watts : {12, 18, 24})
        inside.add(QStringLiteral("Plafonnier LED %1 W").arg(watts), QStringLiteral("PLF-%1").arg(watts), "u",
                   19.0 + watts * 1.1, 0.4);
    for (const int length : {60, 120, 150})
        inside.add(QStringLiteral("Réglette LED étanche %1 cm").arg(length), QStringLiteral("REG-%1").arg(length), "u",
                   14.0 + length * 0.18, 0.45);
    for (const int watts : {6, 9, 13})
        inside.add(QStringLiteral("Ampoule LED E27 %1 W").arg(watts), QStringLiteral("AMP-E27-%1").arg(watts), "u",
                   2.9 + watts * 0.25, 0.05);
    inside.add(Utf8("Douille DCL E27 et fiche"), QStringLiteral("DCL-DOU"), "u", 3.8, 0.1);
    inside.add(Utf8("Applique murale LED 10 W"), QStringLiteral("APP-10"), "u", 29.0, 0.4);
    inside.add(Utf8("Bloc autonome d'éclairage de sécurité"), QStringLiteral("BAES-45"), "u", 54.0, 0.5);

    FamilyWriter outside(articles, "4020", 4, 20);
    outside.add(Utf8("Hublot LED 12 W IP65"), QStringLiteral("HUB-12"), "u", 24.9, 0.5);
    outside.add(Utf8("Hublot LED 18 W IP65 avec détecteur"), QStringLiteral("HUB-18D"), "u", 46.0, 0.5);
    for (const int watts : {20, 30, 50})
        outside.add(QStringLiteral("Projecteur LED %1 W IP65").arg(watts), QStringLiteral("PRJ-%1").arg(watts), "u",
                    16.0 + watts * 0.7, 0.6);
    outside.add(Utf8("Borne d'éclairage extérieur 60 cm"), QStringLiteral("BOR-60"), "u", 78.0, 1.0);
    outside.add(Utf8("Applique extérieure à détecteur"), QStringLiteral("APE-D"), "u", 39.5, 0.5);
}

void AddHeatingAndVentilation(std::vector<SampleArticle>& articles)
{
    FamilyWriter heating(articles, "5010", 5, 25);
    const int powers[] = {500, 750, 1000, 1250, 1500, 2000};
    // Three heaters for each power, priced as a base plus an amount per watt. At 1000 W they cost
    // 490, 185 and 88. The hours do not grow with the power.
    for (const int watts : powers) {
        heating.add(QStringLiteral("Radiateur à inertie céramique %1 W").arg(watts),
                    QStringLiteral("RAD-I-%1").arg(watts), "u", 280.0 + watts * 0.21, 1.0);
        heating.add(QStringLiteral("Panneau rayonnant %1 W").arg(watts), QStringLiteral("RAY-%1").arg(watts), "u",
                    95.0 + watts * 0.09, 0.8);
        heating.add(QStringLiteral("Convecteur %1 W").arg(watts), QStringLiteral("CONV-%1").arg(watts), "u",
                    48.0 + watts * 0.04, 0.7);
    }
    for (const int watts : {500, 750, 1000})
        heating.add(QStringLiteral("Sèche-serviettes électrique %1 W").arg(watts), QStringLiteral("SS-%1").arg(watts),
                    "u", 185.0 + watts * 0.16, 1.2);
    heating.add(Utf8("Thermostat d'ambiance programmable"), QStringLiteral("THR-P"), "u", 68.0, 0.5);
    heating.add(Utf8("Gestionnaire d'énergie fil pilote 6 zones"), QStringLiteral("GFP-6"), "u", 245.0, 1.5);

    FamilyWriter ventilation(articles, "5020", 5, 25);
    ventilation.add(Utf8("VMC simple flux autoréglable 3 sanitaires"), QStringLiteral("VMC-A3"), "u", 129.0, 2.5);
    ventilation.add(Utf8("VMC simple flux hygroréglable type B"), QStringLiteral("VMC-HB"), "u", 289.0, 3.0);
    ventilation.add(Utf8("Bouche d'extraction cuisine"), QStringLiteral("BOU-CUI"), "u", 14.5, 0.3);
    ventilation.add(Utf8("Bouche d'extraction sanitaires"), QStringLiteral("BOU-SAN"), "u", 9.9, 0.3);
    ventilation.add(Utf8("Entrée d'air autoréglable 30 m³/h"), QStringLiteral("EA-30"), "u", 7.8, 0.25);
    for (const int diameter : {80, 125, 160})
        ventilation.add(QStringLiteral("Gaine souple isolée %1 mm").arg(diameter),
                        QStringLiteral("GSI-%1").arg(diameter), "m", 2.2 + diameter * 0.02, 0.1);
    ventilation.add(Utf8("Sortie de toiture 125 mm"), QStringLiteral("STO-125"), "u", 39.0, 1.0);
}

// The call order gives ascending family codes, 1010 to 5020, and is also the order in which
// WriteArticles adds the records.
std::vector<SampleArticle> MakeSampleArticles()
{
    std::vector<SampleArticle> articles;
    AddCables(articles);
    AddConduits(articles);
    AddWiringDevices(articles);
    AddPanels(articles);
    AddLighting(articles);
    AddHeatingAndVentilation(articles);
    return articles;
}

// The table of the base's own families tree.
void AppendFamiliesTable(const dao::Database& base)
{
    // Has to come before WriteFamiliesTree, which inserts rows into the tree's table.
    database::AppendTable(base, database::ArticleFamiliesTableSpec());
}

// The families, their codes referring to the articles' Familly.
void WriteFamiliesTree(const dao::Database& base)
{
    constexpr int familyField = 1;
    const QString insert =
        QStringLiteral("INSERT INTO TreeTable (FamilyValue, FamilyText, MarkerField) VALUES (?, ?, ?)");
    for (const ArticleFamily& family : SampleFamilies)
        base.Execute(insert, {QString::fromLatin1(family.code), QString::fromUtf8(family.label), 1});
    // The closing row is no family: it holds the marker text, an empty label and the field number
    // 1.
    base.Execute(insert, {articles::TreeFieldMarker, QString(), familyField});
}

// Copies the shared list into the table, one AddNew and Update pair per article. It runs inside
// the caller's transaction and lets a dao::Error pass up to it.
void WriteArticles(const dao::Database& base)
{
    dao::Recordset table = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    for (const SampleArticle& a : SampleArticles()) {
        table.AddNew();
        table(QStringLiteral("Description")).setValue(a.description);
        table(QStringLiteral("Reference")).setValue(a.reference);
        table(QStringLiteral("Familly")).setValue(a.family);
        table(QStringLiteral("UserDefinedField")).setValue(QString());
        table(QStringLiteral("Supplier")).setValue(a.supplier);
        table(QStringLiteral("Unit")).setValue(a.unit);
        table(QStringLiteral("Currencies")).setValue(QString());
        table(QStringLiteral("SupplyKind")).setValue(a.supplyKind);
        table(QStringLiteral("WorkTime")).setValue(a.hours);
        table(QStringLiteral("KindOfWork")).setValue(a.timeKind);
        table(QStringLiteral("HardPrice")).setValue(a.price);
        table(QStringLiteral("PriceOff")).setValue(a.discount);
        // Both dates take the constant, not today's date, so the base has the same content
        // whenever it is made.
        table(QStringLiteral("BaseDate")).setValue(SamplePriceDate);
        table(QStringLiteral("AlterDate")).setValue(SamplePriceDate);
        // AddNew only prepares a new record in a buffer. Update stores it, and moving on without
        // that call would lose the article.
        table.Update();
    }
    table.Close();
}

} // namespace

QString SampleArticleBaseName()
{
    // ArticleLine in SampleEstimates.cpp builds the source text of its lines from this name, so a
    // rename changes those lines as well as the file.
    return QStringLiteral("Exemple - Électricité.TRB");
}

const std::vector<SampleArticle>& SampleArticles()
{
    // Built at the first call and kept until the program ends, so the pointers that
    // FindSampleArticle returns into it stay valid.
    static const std::vector<SampleArticle> articles = MakeSampleArticles();
    return articles;
}

const SampleArticle* FindSampleArticle(const QString& reference)
{
    // Compares references exactly, capitals included. The pointer returned belongs to the shared
    // list and must not be deleted.
    for (const SampleArticle& article : SampleArticles())
        if (article.reference == reference)
            return &article;
    return nullptr;
}

bool WriteSampleArticleBase(const QString& folder)
{
    const QString path = folder + SampleArticleBaseName();
    QFile::remove(path);
    // A true result here means failure.
    if (database::CreateArticleDatabase(folder, SampleArticleBaseName(), {}))
        return false;
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    // True between BeginTrans and CommitTrans. The handler needs it because a rollback with no
    // open transaction would itself be an error.
    bool inTransaction = false;
    try {
        dao::Database base = workspace.OpenDatabase(path);
        AppendFamiliesTable(base);
        workspace.BeginTrans();
        inTransaction = true;
        WriteArticles(base);
        WriteFamiliesTree(base);
        workspace.CommitTrans();
        inTransaction = false;
        base.Close();
    } catch (const dao::Error&) {
        // `base` went out of scope before this handler started. The rollback comes first, then the
        // removal, so that no half-filled base stays behind to be taken for a complete one.
        if (inTransaction)
            workspace.Rollback();
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace mainwindow
