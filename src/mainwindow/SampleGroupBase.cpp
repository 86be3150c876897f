/*
 * Builds the shipped group base from tables held in the code. Each group lists article references
 * and quantities; on writing, every reference is looked up in the sample article base and expanded
 * into a full composition row. WriteSampleGroupBase drives it: it creates an empty base, opens it,
 * writes the groups one by one, then the families, and closes it. Any failure on the way after
 * creation ends in the file's removal. The group table is built once and shared by all callers,
 * and the base's name comes from one function, so that creating and opening agree.
 */
#include "mainwindow/SampleGroupBase.h"

#include "database/GroupDatabase.h"
#include "groups/GroupBase.h"
#include "mainwindow/SampleArticleBase.h"
#include "platform/dao/Dao.h"

#include <QFile>

namespace mainwindow {

namespace {

// Stored in each composition row beside the article base's file name; the two together say where
// the row's article comes from.
constexpr int ArticleDirectory = 1;

// The families tree: the groups' references begin with their family's code.
const groups::Family SampleGroupFamilies[] = {
    {QStringLiteral("10"), QStringLiteral("Éclairage")},
    {QStringLiteral("20"), QStringLiteral("Prises de courant et circuits")},
    {QStringLiteral("30"), QStringLiteral("Tableaux et protections")},
    {QStringLiteral("40"), QStringLiteral("Communication")},
    {QStringLiteral("50"), QStringLiteral("Chauffage et ventilation")},
    {QStringLiteral("60"), QStringLiteral("Extérieurs")},
};

// Each quantity is the total for one unit of the group. So 6004, counted in "m", takes 1 of TPC-63
// and 1.05 of R2V-3G6 per metre, and 10 m of it take 10 and 10.5. Every article reference must
// exist in the sample article base: a single unknown one makes the writing of the whole base fail.
std::vector<SampleGroup> MakeSampleGroups()
{
    // The order here is the order of writing. Names may hold accents, as they are read as UTF-8,
    // but references and units are read as Latin-1 and must stay plain ASCII. A new group's
    // reference starts with one of the family codes above, as 2009 does with 20.
    return {
        // Lighting: a point is its box, its control, its conduit and its wires from the junction box.
        {"1001",
         "Point lumineux simple allumage",
         "u",
         {{"BE-67", 1},
          {"DCL-67", 1},
          {"DCL-DOU", 1},
          {"INT-SA", 1},
          {"ICTA-16", 8},
          {"H07-15-BL", 8},
          {"H07-15-RG", 16},
          {"H07-15-VJ", 8}}},
        {"1002",
         "Point lumineux va-et-vient",
         "u",
         {{"BE-67", 2},
          {"DCL-67", 1},
          {"DCL-DOU", 1},
          {"INT-VV", 2},
          {"ICTA-16", 14},
          {"H07-15-BL", 8},
          {"H07-15-RG", 8},
          {"H07-15-OR", 12},
          {"H07-15-VJ", 8}}},
        {"1003",
         "Deux points lumineux double allumage",
         "u",
         {{"BE-67", 1},
          {"DCL-67", 2},
          {"DCL-DOU", 2},
          {"INT-DA", 1},
          {"ICTA-16", 14},
          {"H07-15-BL", 14},
          {"H07-15-RG", 8},
          {"H07-15-VI", 12},
          {"H07-15-VJ", 14}}},
        {"1004",
         "Point lumineux sur télérupteur, trois boutons-poussoirs",
         "u",
         {{"BE-67", 3},
          {"DCL-67", 1},
          {"DCL-DOU", 1},
          {"BP", 3},
          {"TLR-16", 1},
          {"ICTA-16", 24},
          {"H07-15-BL", 10},
          {"H07-15-RG", 10},
          {"H07-15-MR", 20},
          {"H07-15-VJ", 10}}},
        {"1005",
         "Point lumineux à détecteur de mouvement",
         "u",
         {{"BE-67", 1},
          {"DCL-67", 1},
          {"DCL-DOU", 1},
          {"DET-ENC", 1},
          {"ICTA-16", 8},
          {"H07-15-BL", 8},
          {"H07-15-RG", 16},
          {"H07-15-VJ", 8}}},
        {"1006", "Spot LED encastré 7 W en faux plafond", "u", {{"SPOT-7-BL", 1}, {"R2V-3G15", 3}}},
        {"1007",
         "Plafonnier LED 18 W sur point de centre",
         "u",
         {{"PLF-18", 1}, {"DCL-67", 1}, {"ICTA-16", 4}, {"H07-15-BL", 4}, {"H07-15-RG", 4}, {"H07-15-VJ", 4}}},
        {"1008",
         "Applique murale LED 10 W",
         "u",
         {{"APP-10", 1}, {"BE-67", 1}, {"ICTA-16", 5}, {"H07-15-BL", 5}, {"H07-15-RG", 5}, {"H07-15-VJ", 5}}},
        {"1009",
         "Réglette LED étanche 120 cm en garage",
         "u",
         {{"REG-120", 1}, {"BD-80", 1}, {"IRL-16", 6}, {"CDE-16", 1}, {"R2V-3G15", 6}}},
        {"1010", "Bloc autonome d'éclairage de sécurité", "u", {{"BAES-45", 1}, {"BD-80", 1}, {"R2V-3G15", 8}}},
        {"1011",
         "Circuit d'éclairage 10 A de huit points",
         "u",
         {{"DJ-10C", 1}, {"BD-ENC", 2}, {"ICTA-16", 15}, {"H07-15-BL", 15}, {"H07-15-RG", 15}, {"H07-15-VJ", 15}}},

        // Sockets and circuits: the circuits start at the board with their breaker.
        {"2001",
         "Prise 2P+T 16 A encastrée",
         "u",
         {{"PC-16", 1}, {"BE-67", 1}, {"ICTA-20", 6}, {"H07-25-BL", 6}, {"H07-25-RG", 6}, {"H07-25-VJ", 6}}},
        {"2002",
         "Double prise 2P+T 16 A encastrée",
         "u",
         {{"PC-16D", 1}, {"BE-67-2", 1}, {"ICTA-20", 6}, {"H07-25-BL", 6}, {"H07-25-RG", 6}, {"H07-25-VJ", 6}}},
        {"2003",
         "Prise 2P+T 16 A avec chargeur USB",
         "u",
         {{"PC-USB", 1}, {"BE-67", 1}, {"ICTA-20", 6}, {"H07-25-BL", 6}, {"H07-25-RG", 6}, {"H07-25-VJ", 6}}},
        {"2004",
         "Prise 2P+T 16 A en cloison creuse",
         "u",
         {{"PC-16", 1}, {"BCC-1", 1}, {"ICTA-20", 6}, {"H07-25-BL", 6}, {"H07-25-RG", 6}, {"H07-25-VJ", 6}}},
        {"2005",
         "Circuit de huit prises 2P+T 16 A",
         "u",
         {{"DJ-16C", 1},
          {"PC-16", 8},
          {"BE-67", 8},
          {"ICTA-20", 45},
          {"H07-25-BL", 45},
          {"H07-25-RG", 45},
          {"H07-25-VJ", 45}}},
        {"2006",
         "Circuit spécialisé 20 A (lave-linge, lave-vaisselle, four)",
         "u",
         {{"DJ-20C", 1},
          {"PC-20", 1},
          {"BE-67", 1},
          {"ICTA-20", 15},
          {"H07-25-BL", 15},
          {"H07-25-RG", 15},
          {"H07-25-VJ", 15}}},
        {"2007",
         "Circuit de plaque de cuisson 32 A",
         "u",
         {{"DJ-32C", 1},
          {"SC-32", 1},
          {"BE-67", 1},
          {"ICTA-25", 12},
          {"H07-6-BL", 12},
          {"H07-6-RG", 12},
          {"H07-6-VJ", 12}}},
        {"2008",
         "Prise 2P+T étanche IP55 en saillie",
         "u",
         {{"PC-16E", 1}, {"IRL-20", 6}, {"CDE-20", 2}, {"R2V-3G25", 8}}},
        {"2009",
         "Alimentation de volet roulant",
         "u",
         {{"INT-VR", 1},
          {"BE-67", 1},
          {"SC-32", 1},
          {"ICTA-16", 8},
          {"H07-15-BL", 8},
          {"H07-15-NR", 16},
          {"H07-15-RG", 8},
          {"H07-15-VJ", 8}}},

        // Boards, fitted and wired.
        {"3001",
         "Tableau 2 rangées équipé (logement jusqu'à 35 m²)",
         "u",
         {{"COF-226", 1},
          {"IG-40", 1},
          {"ID-40AC-30", 1},
          {"ID-40A-30", 1},
          {"DJ-10C", 2},
          {"DJ-16C", 3},
          {"DJ-20C", 2},
          {"DJ-32C", 1},
          {"PEI-13", 2},
          {"BRN-15", 1},
          {"ETQ-13", 1},
          {"OBT-5", 1}}},
        {"3002",
         "Tableau 3 rangées équipé (maison individuelle)",
         "u",
         {{"COF-339", 1},
          {"IG-63", 1},
          {"ID-40AC-30", 2},
          {"ID-40A-30", 1},
          {"DJ-2C", 1},
          {"DJ-10C", 3},
          {"DJ-16C", 6},
          {"DJ-20C", 4},
          {"DJ-32C", 1},
          {"CHC-20", 1},
          {"PEI-13", 3},
          {"BRN-15", 1},
          {"ETQ-13", 1},
          {"OBT-5", 2}}},
        {"3003",
         "Tableau 4 rangées équipé (grande maison)",
         "u",
         {{"COF-452", 1},
          {"IG-63", 1},
          {"ID-40AC-30", 2},
          {"ID-40A-30", 2},
          {"DJ-2C", 2},
          {"DJ-10C", 4},
          {"DJ-16C", 8},
          {"DJ-20C", 5},
          {"DJ-32C", 1},
          {"CHC-20", 1},
          {"PAR-20", 1},
          {"PEI-13", 4},
          {"BRN-15", 1},
          {"ETQ-13", 1},
          {"OBT-5", 2}}},
        {"3004", "Rangée supplémentaire de 13 modules", "u", {{"COF-113", 1}, {"PEI-13", 1}, {"OBT-5", 1}}},
        {"3005", "Parafoudre et son disjoncteur de déconnexion", "u", {{"PAR-20", 1}, {"DJ-20C", 1}}},
        {"3006",
         "Commande heures creuses du chauffe-eau",
         "u",
         {{"CHC-20", 1}, {"DJ-20C", 1}, {"SC-32", 1}, {"BE-67", 1}, {"R2V-3G25", 12}}},
        {"3007", "Délesteur 2 voies raccordé", "u", {{"DEL-2", 1}, {"DJ-2C", 1}, {"R2V-5G15", 4}}},

        // Communication.
        {"4001", "Prise RJ45 catégorie 6", "u", {{"RJ45-6", 1}, {"BE-67", 1}, {"ICTA-20", 20}, {"CAT6-4P", 20}}},
        {"4002", "Prise TV", "u", {{"TV-S", 1}, {"BE-67", 1}, {"ICTA-20", 20}, {"COAX-17", 20}}},
        {"4003",
         "Coffret de communication grade 2 TV et son circuit",
         "u",
         {{"COM-G2", 1}, {"DJ-2C", 1}, {"ICTA-20", 6}, {"H07-15-BL", 6}, {"H07-15-RG", 6}, {"H07-15-VJ", 6}}},

        // Heating and ventilation.
        {"5001",
         "Circuit de radiateur à inertie 1500 W à fil pilote",
         "u",
         {{"DJ-10C", 1}, {"RAD-I-1500", 1}, {"SC-32", 1}, {"BE-67", 1}, {"R2V-4G15", 15}}},
        {"5002",
         "Circuit de panneau rayonnant 1000 W à fil pilote",
         "u",
         {{"DJ-10C", 1}, {"RAY-1000", 1}, {"SC-32", 1}, {"BE-67", 1}, {"R2V-4G15", 15}}},
        {"5003",
         "Sèche-serviettes 750 W de salle de bains",
         "u",
         {{"DJ-10C", 1}, {"SS-750", 1}, {"SC-32", 1}, {"BE-67", 1}, {"R2V-4G15", 12}}},
        {"5004",
         "Thermostat d'ambiance programmable raccordé",
         "u",
         {{"THR-P", 1}, {"BE-67", 1}, {"ICTA-16", 10}, {"R2V-4G15", 10}}},
        {"5005",
         "VMC simple flux autoréglable, trois sanitaires",
         "u",
         {{"VMC-A3", 1},
          {"BOU-CUI", 1},
          {"BOU-SAN", 2},
          {"EA-30", 4},
          {"GSI-80", 10},
          {"GSI-125", 6},
          {"STO-125", 1},
          {"DJ-2C", 1},
          {"R2V-3G15", 10}}},
        {"5006",
         "VMC simple flux hygroréglable type B",
         "u",
         {{"VMC-HB", 1},
          {"BOU-CUI", 1},
          {"BOU-SAN", 3},
          {"EA-30", 5},
          {"GSI-80", 14},
          {"GSI-125", 6},
          {"STO-125", 1},
          {"DJ-2C", 1},
          {"R2V-3G15", 10}}},

        // Outside.
        {"6001", "Hublot LED extérieur à détecteur", "u", {{"HUB-18D", 1}, {"BD-80", 1}, {"R2V-3G15", 8}}},
        {"6002", "Projecteur LED 30 W en façade", "u", {{"PRJ-30", 1}, {"BD-80", 1}, {"R2V-3G15", 10}}},
        {"6003",
         "Borne d'éclairage de jardin, liaison enterrée de 15 m",
         "u",
         {{"BOR-60", 1}, {"BD-100", 1}, {"TPC-40", 15}, {"R2V-3G25", 16}}},
        {"6004", "Liaison enterrée vers une dépendance (par mètre)", "m", {{"TPC-63", 1}, {"R2V-3G6", 1.05}}},
    };
}

// Copies the article's descriptive fields into the row, so that the group carries them itself, and
// adds the link back to the article base. Fields not set here keep the defaults of NewGroupRow.
database::NewGroupRow CompositionRow(const SampleArticle& article, double quantity)
{
    database::NewGroupRow row;
    row.description = article.description;
    row.reference = article.reference;
    row.family = article.family;
    row.supplier = article.supplier;
    // The only value that comes from the group and not from the article: the same BE-67 counts 1
    // in group 1001 and 8 in group 2005.
    row.quantity = quantity;
    row.directory = ArticleDirectory;
    // Must be the name under which the article base is really written, hence the shared function
    // and no second copy of the text.
    row.file = SampleArticleBaseName();
    return row;
}

// The rows of `group`; false when one names no article of the sample base.
bool CompositionRows(const SampleGroup& group, std::vector<database::NewGroupRow>& rows)
{
    // The caller passes the same vector for each group. Without this, group 1002 would be written
    // with the 8 rows of 1001 before its own 9.
    rows.clear();
    for (const SampleGroupRow& row : group.rows) {
        const SampleArticle* article = FindSampleArticle(QString::fromLatin1(row.reference));
        // Stops at the first unknown reference. The vector then holds only the rows found before
        // it, so a caller must not use it after false.
        if (!article)
            return false;
        rows.push_back(CompositionRow(*article, row.quantity));
    }
    return true;
}

} // namespace

// The name includes its extension and no folder; callers put the folder before it.
QString SampleGroupBaseName()
{
    return QStringLiteral("Exemple - Ouvrages électriques.GRP");
}

const std::vector<SampleGroup>& SampleGroups()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. C++ makes this first initialisation happen once, even
    // with several threads.
    static const std::vector<SampleGroup> groups = MakeSampleGroups();
    return groups;
}

// Works in a fixed order: old file removed, empty base created, groups, families, close. The
// result stays true only if each group was written and no database error was thrown.
bool WriteSampleGroupBase(const QString& folder)
{
    // Plain joining of the two texts: without its final separator, the folder's last name would
    // become the start of the file's name.
    const QString path = folder + SampleGroupBaseName();
    // Clears the place for the new base. Having no file there is the ordinary first case and
    // changes nothing.
    QFile::remove(path);
    // The test reads the other way round from this function's own result: here a value that
    // converts to true means failure.
    if (database::CreateGroupDatabase(folder, SampleGroupBaseName(), true, false))
        return false;
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    bool made = true;
    // Opening is inside the block too, so a base that cannot be opened gives false like a failed
    // write. Only dao::Error is turned into a result; an exception of another type goes on to the
    // caller.
    try {
        dao::Database base = workspace.OpenDatabase(path);
        // One vector serves all groups; CompositionRows empties it each time.
        std::vector<database::NewGroupRow> rows;
        for (const SampleGroup& group : SampleGroups()) {
            // The order of the two operands matters: when an article is missing, && skips
            // WriteGroup, so a partly filled vector is not written as if it were a whole group.
            made = CompositionRows(group, rows) &&
                   database::WriteGroup(base,
                                        {QString::fromUtf8(group.name), QString::fromLatin1(group.reference),
                                         QString::fromLatin1(group.unit)},
                                        rows);
            // The groups written before the failing one are already in the file, which is why the
            // whole file goes at the end.
            if (!made)
                break;
        }
        // The families come last and only after a complete set of groups, since an incomplete base
        // is thrown away anyway.
        if (made)
            groups::SaveFamilies(workspace, base, {std::begin(SampleGroupFamilies), std::end(SampleGroupFamilies)});
        // Also reached after the loop broke off, so that the file is closed before it is removed
        // below; Windows commonly refuses to delete a file that is still open.
        base.Close();
    } catch (const dao::Error&) {
        made = false;
    }
    // Keeps a half-filled base from being taken for a complete one.
    if (!made)
        QFile::remove(path);
    return made;
}

} // namespace mainwindow
