// The default design of the main window's toolbar control: the tools with
// their kinds, the menu bar, the four toolbars and the item lists of the menus.
#include "toolbars/ToolbarConfiguration.h"

#include <QSet>

#include <functional>
#include <iterator>
#include <utility>

namespace toolbars {

namespace {

using toolbar::ToolKind;

// One row per tool, which BuildMainToolbars turns into a model tool before any menu or toolbar is
// filled. The item lists refer to tools by id alone, so an id used there needs a row here first.
struct DesignTool {
    // The key by which the item lists, the width table and the view tables find the tool. It must
    // contain no blank, since the lists are split on blanks, but apostrophes, dots and brackets
    // are fine, as in ID_Zoned'impression or ID_Actualiserarticle(s)enbase.
    const char* id;
    // Decides how the tool behaves in the model. A row named in DesignMenus has to be of kind
    // Menu, because its list is filled only if the tool has a menu band; the rows of ComboWidths
    // are of kind ComboBox.
    ToolKind kind;
    // UTF-8 text, since several captions hold accents. The ampersand marks the access key of a
    // menu, as in "&Fichier".
    const char* caption;
};

// The same row type serves two tables. In DesignBands it describes a band to be created, in
// DesignMenus the content of a menu tool that already exists, and Fill reads the items of both in
// the same way.
struct DesignBand {
    // A band name such as "Poste" in DesignBands, but a tool id such as "ID_Format" in
    // DesignMenus. The band names must match the constants MenuBarName, GeneralBar, TaskBar,
    // MarkersBar and WordBar, by which other code looks the bands up.
    const char* name;
    // The order of the list is the order on screen. Long lists are written as several adjacent
    // literals that the compiler joins, so each piece needs a blank before the next one begins, or
    // two ids would merge into one unknown id.
    const char* items;
};

// Every tool of the design with its kind and the caption it carries until the
// language texts are set, which is also its name.
const DesignTool DesignTools[] = {
    {"ID_IncrementGroup", ToolKind::Button, "IncrementGroup"},
    {"ID_DecrementGroup", ToolKind::Button, "DecrementGroup"},
    {"ID_Fichier", ToolKind::Menu, "&Fichier"},
    {"ID_Fichierminutes", ToolKind::Menu, "&Fichier"},
    {"ID_Fichierenvironnement", ToolKind::Menu, "&Fichier"},
    {"ID_EditionBDR", ToolKind::Menu, "&Edition"},
    {"ID_Editionminutes", ToolKind::Menu, "&Edition"},
    {"ID_Editionenvironnement", ToolKind::Menu, "&Edition"},
    {"ID_EditionNOM", ToolKind::Menu, "&Edition"},
    {"ID_Organisation", ToolKind::Menu, "&Organisation"},
    {"ID_Calcul", ToolKind::Menu, "&Calcul"},
    {"ID_Format", ToolKind::Menu, "Fo&rmat"},
    {"ID_Document", ToolKind::Menu, "Doc&ument"},
    {"ID_DonneesMDI", ToolKind::Menu, "&Données"},
    {"ID_Donnees", ToolKind::Menu, "&Données"},
    {"ID_Donneesminutes", ToolKind::Menu, "&Données"},
    {"ID_DataNoms", ToolKind::Menu, "&Données"},
    {"ID_Options", ToolKind::Menu, "O&ptions"},
    {"ID_Outils", ToolKind::Menu, "O&utils"},
    {"ID_OutilsMDI", ToolKind::Menu, "O&utils"},
    {"ID_Ecran", ToolKind::Menu, "Fe&nêtre"},
    {"ID_Help", ToolKind::Menu, "&?"},
    {"ID_PopUpEditBordereau", ToolKind::Menu, "PopUpEditBordereau"},
    {"ID_PopUpEditMinutes", ToolKind::Menu, "PopUpEditMinutes"},
    {"ID_PopUpEditEnvironnement", ToolKind::Menu, "PopUpEditEnvironnement"},
    {"ID_PopUpEditArborescence", ToolKind::Menu, "PopUpEditArborescence"},
    {"ID_PopUpEditCatalog", ToolKind::Menu, "PopUpEditCatalog"},
    {"ID_PopUpSpecial", ToolKind::Menu, "PopUpSpecial"},
    {"ID_ContextLabel", ToolKind::Label, "CONTEXTE"},
    {"ID_Situation", ToolKind::Label, "SITUATION DE TRAVAUX"},
    {"ID_NouveauDevis", ToolKind::Button, "NouveauDevis"},
    {"ID_HideNonQtyRows", ToolKind::StateButton, "HideNonQtyRows"},
    {"ID_HiddenRows", ToolKind::Label, "LIGNES MASQUEES"},
    {"ID_Open", ToolKind::Button, "Open"},
    {"ID_Save", ToolKind::Button, "Save"},
    {"ID_Gestiondesdevis...", ToolKind::Button, "Gestiondesdevis..."},
    {"ID_Imprimer", ToolKind::Button, "Imprimer"},
    {"ID_Generateuretats", ToolKind::Button, "Generateuretats"},
    {"ID_Miseenpage", ToolKind::Button, "Miseenpage"},
    {"ID_Zoned'impression", ToolKind::Button, "Zoned'impression"},
    {"ID_Apercuavantimpression", ToolKind::Button, "Apercuavantimpression"},
    {"ID_AccessData", ToolKind::Button, "AccessData"},
    {"ID_FindCurrentArticle", ToolKind::Button, "FindCurrentArticle"},
    {"ID_ReplaceByReference", ToolKind::Button, "ReplaceByReference"},
    {"ID_SpecMsWord", ToolKind::StateButton, "SpecMsWord"},
    {"ID_TextSpreadFunctions", ToolKind::StateButton, "TextSpreadFunctions"},
    {"ID_MailMsWord", ToolKind::Button, "MailMsWord"},
    {"ID_CreateArray", ToolKind::Button, "CreateArray"},
    {"ID_EditArray", ToolKind::Button, "EditArray"},
    {"ID_EditArrayCalc", ToolKind::Button, "EditArrayCalc"},
    {"ID_KillArray", ToolKind::Button, "KillArray"},
    {"ID_WorkSheetMsExcel", ToolKind::Button, "WorkSheetMsExcel"},
    {"ID_Exportverssystemedecommande", ToolKind::Button, "Exportverssystemedecommande"},
    {"ID_Cut", ToolKind::Button, "Cut"},
    {"ID_ButtonCopy", ToolKind::Button, "ButtonCopy"},
    {"ID_ButtonPaste", ToolKind::Button, "ButtonPaste"},
    {"ID_Annuler", ToolKind::Button, "Annuler"},
    {"ID_Rechercher", ToolKind::Button, "Rechercher"},
    {"ID_Partage", ToolKind::Button, "Partage"},
    {"ID_Simulation", ToolKind::Button, "Simulation"},
    {"ID_Somme", ToolKind::Button, "Somme"},
    {"ID_SommePRPV", ToolKind::Button, "SommePRPV"},
    {"ID_SommePR", ToolKind::Button, "SommePR"},
    {"ID_SommePV", ToolKind::Button, "SommePV"},
    {"ID_Statistiques", ToolKind::Button, "Statistiques"},
    {"ID_Modificationsautomatiques", ToolKind::Button, "Modificationsautomatiques"},
    {"ID_SPKinds", ToolKind::Button, "SPKinds"},
    {"ID_WFKinds", ToolKind::Button, "WFKinds"},
    {"ID_Currencies", ToolKind::Button, "Currencies"},
    {"ID_Chargerparametres", ToolKind::Button, "Chargerparametres"},
    {"ID_Reindexerledevis", ToolKind::Button, "Reindexerledevis"},
    {"ID_Total_Unite", ToolKind::StateButton, "Total_Unite"},
    {"ID_Font", ToolKind::ComboBox, "Font"},
    {"ID_Size", ToolKind::ComboBox, "Size"},
    {"ID_Zoom", ToolKind::ComboBox, "Zoom"},
    {"ID_Inserer_minutes_Button", ToolKind::Button, "Inserer_minutes_Button"},
    {"ID_InsererAvant", ToolKind::Button, "InsererAvant"},
    {"ID_Detruireligne_Minutes", ToolKind::Button, "Detruireligne_Minutes"},
    {"ID_Bold", ToolKind::StateButton, "Bold"},
    {"ID_Italic", ToolKind::StateButton, "Italic"},
    {"ID_Underline", ToolKind::StateButton, "Underline"},
    {"ID_AlignLeft", ToolKind::StateButton, "AlignLeft"},
    {"ID_Center", ToolKind::StateButton, "Center"},
    {"ID_AlignRight", ToolKind::StateButton, "AlignRight"},
    {"ID_Fusionneretcentrer", ToolKind::StateButton, "Fusionneretcentrer"},
    {"ID_FTZTools", ToolKind::Menu, "Outils &FTZ"},
    {"ID_ImportSchemelect", ToolKind::Button, "ImportSchemelect"},
    {"ID_ExportSchemelect", ToolKind::Button, "ExportSchemelect"},
    {"ID_IGETools", ToolKind::Menu, "Outils &IGE"},
    {"ID_ImportSeeExpert", ToolKind::Button, "ImportSeeExpert"},
    {"ID_ExportSeeExpert", ToolKind::Button, "ExportSeeExpert"},
    {"ID_Interligne", ToolKind::Button, "Interligne"},
    {"ID_Bordure", ToolKind::Button, "Bordure"},
    {"ID_Protectiondescellules...", ToolKind::Button, "Protectiondescellules..."},
    {"ID_SpreadsheetGrid", ToolKind::Button, "SpreadsheetGrid"},
    {"ID_FindReplace", ToolKind::Button, "FindReplace"},
    {"ID_Remplissage", ToolKind::Button, "Remplissage"},
    {"ID_Couleurdecaracteres", ToolKind::Button, "Couleurdecaracteres"},
    {"ID_Nouveauposte", ToolKind::Button, "Nouveauposte"},
    {"ID_Nouveausous-poste", ToolKind::Button, "Nouveausous-poste"},
    {"ID_Detruireposte", ToolKind::Button, "Detruireposte"},
    {"ID_Couperunposteouunebranche", ToolKind::Button, "Couperunposteouunebranche"},
    {"ID_Copierunposteouunebranche", ToolKind::Button, "Copierunposteouunebranche"},
    {"ID_Collerunposteouunebranche", ToolKind::Button, "Collerunposteouunebranche"},
    {"ID_Force", ToolKind::StateButton, "Force"},
    {"ID_Variante", ToolKind::StateButton, "Variante"},
    {"ID_MarquageauStabilo", ToolKind::StateButton, "MarquageauStabilo"},
    {"ID_Glossaire", ToolKind::Button, "Glossaire"},
    {"ID_PremiereLigne", ToolKind::StateButton, "PremiereLigne"},
    {"ID_PresMinutes", ToolKind::Button, "PresMinutes"},
    {"ID_Masquerledetaildesgroupes", ToolKind::StateButton, "Masquerledetaildesgroupes"},
    {"ID_Bookmark", ToolKind::ComboBox, "Bookmark"},
    {"ID_AddBookmark", ToolKind::Button, "AddBookmark"},
    {"ID_RemoveBookmark", ToolKind::Button, "RemoveBookmark"},
    {"ID_KeyOne", ToolKind::ComboBox, "KeyOne"},
    {"ID_KeyTwo", ToolKind::ComboBox, "KeyTwo"},
    {"ID_RefreshNOM", ToolKind::Button, "RefreshNOM"},
    {"ID_Reporterlesvaleurs", ToolKind::Button, "Reporterlesvaleurs"},
    {"ID_TakeEnvirIntoAccount", ToolKind::StateButton, "TakeEnvirIntoAccount"},
    {"ID_Modeligne", ToolKind::StateButton, "Modeligne"},
    {"ID_GroupedStatus", ToolKind::ComboBox, "GroupedStatus"},
    {"ID_ColorInNoms", ToolKind::ComboBox, "ColorInNoms"},
    {"ID_DisplayWhat", ToolKind::ComboBox, "DisplayWhat"},
    {"ID_SelectTheTree", ToolKind::ComboBox, "SelectTheTree"},
    {"ID_Chart", ToolKind::Button, "Chart"},
    {"ID_InsertCheckBox", ToolKind::Button, "InsertCheckBox"},
    {"ID_InsertListBox", ToolKind::Button, "InsertListBox"},
    {"ID_Mode", ToolKind::ComboBox, "Mode"},
    {"ID_GommeStabilo", ToolKind::Button, "GommeStabilo"},
    {"ID_Jaune", ToolKind::Button, "Jaune"},
    {"ID_Vert", ToolKind::Button, "Vert"},
    {"ID_Bleu", ToolKind::Button, "Bleu"},
    {"ID_Rose", ToolKind::Button, "Rose"},
    {"ID_Orange", ToolKind::Button, "Orange"},
    {"ID_Mauve", ToolKind::Button, "Mauve"},
    {"ID_DocumentMsWord", ToolKind::Button, "DocumentMsWord"},
    {"ID_KillMsWord", ToolKind::Button, "KillMsWord"},
    {"ID_OpenAndFillWord", ToolKind::Button, "OpenAndFillWord"},
    {"ID_RefreshMsWord", ToolKind::Button, "RefreshMsWord"},
    {"ID_CreateRowText", ToolKind::Button, "CreateRowText"},
    {"ID_EditRowText", ToolKind::Button, "EditRowText"},
    {"ID_KillRowText", ToolKind::Button, "KillRowText"},
    {"ID_Copy", ToolKind::Button, "Copy"},
    {"ID_Paste", ToolKind::Button, "Paste"},
    {"ID_Fermerdevis", ToolKind::Button, "Fermerdevis"},
    {"ID_SAVE_AS", ToolKind::Button, "SAVE_AS"},
    {"ID_Conversionenbased'articles", ToolKind::Button, "Conversionenbased'articles"},
    {"ID_Aide", ToolKind::Button, "Aide"},
    {"ID_Posteprecedent", ToolKind::Button, "Posteprecedent"},
    {"ID_Postesuivant", ToolKind::Button, "Postesuivant"},
    {"ID_Impressiondestitres", ToolKind::Button, "Impressiondestitres"},
    {"ID_Configurerl'imprimante", ToolKind::Button, "Configurerl'imprimante"},
    {"ID_Effacer", ToolKind::Button, "Effacer"},
    {"ID_Developpertouteslesbranches", ToolKind::Button, "Developpertouteslesbranches"},
    {"ID_Supprimertouteslesoptions", ToolKind::Button, "Supprimertouteslesoptions"},
    {"ID_Supprimertouslesprixforces", ToolKind::Menu, "Supp&rimer tous les prix forcés..."},
    {"ID_Allera", ToolKind::Button, "Allera"},
    {"ID_Definirunnom", ToolKind::Button, "Definirunnom"},
    {"ID_Collerunnom...", ToolKind::Button, "Collerunnom..."},
    {"ID_Danslebordereau", ToolKind::Button, "Danslebordereau"},
    {"ID_Danslesminutes", ToolKind::Button, "Danslesminutes"},
    {"ID_Nomenclatures", ToolKind::Button, "Nomenclatures"},
    {"ID_Alignement", ToolKind::Button, "Alignement"},
    {"ID_Police", ToolKind::Button, "Police"},
    {"ID_Formatnombre", ToolKind::Button, "Formatnombre"},
    {"ID_Largeurdecolonne", ToolKind::Button, "Largeurdecolonne"},
    {"ID_ColWidthGP", ToolKind::Button, "ColWidthGP"},
    {"ID_SetDefaultWidths", ToolKind::Button, "SetDefaultWidths"},
    {"ID_Ligne", ToolKind::Menu, "&Hauteur de ligne"},
    {"ID_Dimensionsdelafeuille...", ToolKind::Button, "Dimensionsdelafeuille..."},
    {"ID_Actualisertoutledevis", ToolKind::Button, "Actualisertoutledevis"},
    {"ID_Genererbasespecifique", ToolKind::Button, "Genererbasespecifique"},
    {"ID_OPTCalcs", ToolKind::Button, "OPTCalcs"},
    {"ID_Reinitialiserlagestion", ToolKind::Menu, "&Réinitialiser la gestion"},
    {"ID_Marchesaubordereau", ToolKind::Button, "Marchesaubordereau"},
    {"ID_Cascade", ToolKind::Button, "Cascade"},
    {"ID_Horizontal", ToolKind::Button, "Horizontal"},
    {"ID_Vertical", ToolKind::Button, "Vertical"},
    {"ID_Reorganiserlesicones", ToolKind::Button, "Reorganiserlesicones"},
    {"ID_Pleinecran", ToolKind::Button, "Pleinecran"},
    {"ID_Currency", ToolKind::Button, "Currency"},
    {"ID_Percent", ToolKind::Button, "Percent"},
    {"ID_Virgule", ToolKind::Button, "Virgule"},
    {"ID_Date", ToolKind::Button, "Date"},
    {"ID_Reparerundevisouunebase...", ToolKind::Button, "Reparerundevisouunebase..."},
    {"ID_Optimiserundevisouunebase...", ToolKind::Button, "Optimiserundevisouunebase..."},
    {"ID_Reindexerundevis", ToolKind::Button, "Reindexerundevis"},
    {"ID_Sortiefichier", ToolKind::Button, "Sortiefichier"},
    {"ID_Recopierverslebas", ToolKind::Button, "Recopierverslebas"},
    {"ID_Grouperal'impression", ToolKind::Button, "Grouperal'impression"},
    {"ID_Separeral'impression", ToolKind::Button, "Separeral'impression"},
    {"ID_Graphiqueetendu", ToolKind::Button, "Graphiqueetendu"},
    {"ID_Texteetendu", ToolKind::Button, "Texteetendu"},
    {"ID_Calculetendu", ToolKind::Button, "Calculetendu"},
    {"ID_Editerletexte", ToolKind::Button, "Editerletexte"},
    {"ID_Actualiserarticle(s)enbase", ToolKind::Button, "Actualiserarticle(s)enbase"},
    {"ID_Enregistrerarticle(s)senbase", ToolKind::Button, "Enregistrerarticle(s)senbase"},
    {"ID_Enregistrerungroupe", ToolKind::Button, "Enregistrerungroupe"},
    {"ID_Mettreajourligne(s)", ToolKind::Button, "Mettreajourligne(s)"},
    {"ID_Variablesd'environnement", ToolKind::Button, "Variablesd'environnement"},
    {"ID_Chargerfeuillecomplete", ToolKind::Button, "Chargerfeuillecomplete"},
    {"ID_Inserer", ToolKind::Button, "Inserer"},
    {"ID_Detruire", ToolKind::Button, "Detruire"},
    {"ID_Rechercherdesanomalies", ToolKind::Button, "Rechercherdesanomalies"},
    {"ID_Quitter", ToolKind::Button, "Quitter"},
    {"ID_Reportersurtoutledevis", ToolKind::Button, "Reportersurtoutledevis"},
    {"ID_Construireunebasemarche", ToolKind::Button, "Construireunebasemarche"},
    {"ID_Inserercolonne", ToolKind::Button, "Inserercolonne"},
    {"ID_Detruirecolonne", ToolKind::Button, "Detruirecolonne"},
    {"ID_Afficherlagrille", ToolKind::StateButton, "Afficherlagrille"},
    {"ID_Effacerlagrille", ToolKind::Button, "Effacerlagrille"},
    {"ID_Hauteur...", ToolKind::Button, "Hauteur..."},
    {"ID_Ajustementautomatique", ToolKind::Button, "Ajustementautomatique"},
    {"ID_Ajustementmanuel", ToolKind::Button, "Ajustementmanuel"},
    {"ID_Scribe", ToolKind::Menu, "Outils &Scribe"},
    {"ID_Coefficientsbordereau", ToolKind::Button, "Coefficientsbordereau"},
    {"ID_Fonctionsdesuivi", ToolKind::Menu, "Fonctions de suivi de chantier"},
    {"ID_ExportsSuivi", ToolKind::Button, "ExportsSuivi"},
    {"ID_TransformTracking", ToolKind::Button, "TransformTracking"},
    {"ID_BoutonSituationSuivante", ToolKind::Button, "BoutonSituationSuivante"},
    {"ID_TrackToTrack", ToolKind::Button, "TrackToTrack"},
    {"ID_TransformEstimate", ToolKind::Button, "TransformEstimate"},
    {"ID_Reach100", ToolKind::Button, "Reach100"},
    {"ID_FrozenArea", ToolKind::Button, "FrozenArea"},
    {"ID_Exporterscribe", ToolKind::Button, "Exporterscribe"},
    {"ID_Importerscribe", ToolKind::Button, "Importerscribe"},
    {"ID_Commanderuneprestation", ToolKind::Button, "Commanderuneprestation"},
    {"ID_Colonnesadonneesspecifiques", ToolKind::Button, "Colonnesadonneesspecifiques"},
    {"ID_Selectionnertout", ToolKind::Button, "Selectionnertout"},
    {"ID_Aproposde", ToolKind::Button, "Aproposde"},
    {"ID_What'sNew", ToolKind::Button, "What'sNew"},
    {"ID_EffacerTout", ToolKind::Button, "EffacerTout"},
    {"ID_EffacerToutENV", ToolKind::Button, "EffacerToutENV"},
    {"ID_MiseAjourWEB...", ToolKind::Button, "MiseAjourWEB..."},
    {"ID_Premierelignedubordereau", ToolKind::Button, "Premierelignedubordereau"},
    {"ID_ZipFile", ToolKind::Menu, "&Outils de compression"},
    {"ID_KillDvOrBs", ToolKind::Button, "KillDvOrBs"},
    {"ID_AdressesWeb", ToolKind::Button, "AdressesWeb"},
    {"ID_Trismultiples", ToolKind::Button, "Trismultiples"},
    {"ID_GestionRemises", ToolKind::Button, "GestionRemises"},
    {"ID_Appliquerdespolices", ToolKind::Button, "Appliquerdespolices"},
    {"ID_UpdateBaseWeb", ToolKind::Button, "UpdateBaseWeb"},
    {"ID_Performances", ToolKind::Button, "Performances"},
    {"ID_Recover", ToolKind::Button, "Recover"},
    {"ID_ImportEnviron", ToolKind::Button, "ImportEnviron"},
    {"ID_ReachParent", ToolKind::Button, "ReachParent"},
    {"ID_InsererCLC", ToolKind::Button, "InsererCLC"},
    {"ID_InsertPageBreak", ToolKind::Button, "InsertPageBreak"},
    {"ID_RemovePageBreak", ToolKind::Button, "RemovePageBreak"},
    {"ID_KillCLC", ToolKind::Button, "KillCLC"},
    {"ID_RenumAllTasks", ToolKind::Button, "RenumAllTasks"},
    {"ID_BasesZizazuvo", ToolKind::Button, "BasesZizazuvo"},
    {"ID_Spigao", ToolKind::Button, "Spigao"},
    {"ID_InsertXLArticles", ToolKind::Button, "InsertXLArticles"},
    {"ID_NewQuotationParms", ToolKind::Button, "NewQuotationParms"},
    {"ID_Policesdespostes", ToolKind::Menu, "Polices des postes"},
    {"ID_Alignementdespostes", ToolKind::Menu, "Alignement des postes"},
    {"ID_Policesdespostessimples", ToolKind::Button, "Policesdespostessimples"},
    {"ID_Policesdessoustotaux", ToolKind::Button, "Policesdessoustotaux"},
    {"ID_Policesdutotalgeneral", ToolKind::Button, "Policesdutotalgeneral"},
    {"ID_Alignementdessoustotaux", ToolKind::Button, "Alignementdessoustotaux"},
    {"ID_Alignementdutotalgeneral", ToolKind::Button, "Alignementdutotalgeneral"},
    {"ID_Compresserundevis", ToolKind::Button, "Compresserundevis"},
    {"ID_Decompresserundevis", ToolKind::Button, "Decompresserundevis"},
    {"ID_ContextD", ToolKind::Button, "ContextD"},
    {"ID_Personnaliser", ToolKind::Button, "Personnaliser"},
    {"ID_Sautdepage", ToolKind::Button, "Sautdepage"},
    {"ID_Presentationdesminutes", ToolKind::Button, "Presentationdesminutes"},
    {"ID_RepairCurrentEstimate", ToolKind::Button, "RepairCurrentEstimate"},
    {"ID_Optimiserledeviscourant", ToolKind::Button, "Optimiserledeviscourant"},
    {"ID_Bordereau", ToolKind::Button, "Bordereau"},
    {"ID_FreezeCalculatedCoefficients", ToolKind::Button, "FreezeCalculatedCoefficients"},
    {"ID_Feuilled'environnement", ToolKind::Button, "Feuilled'environnement"},
    {"ID_Gestionnairedeposte", ToolKind::Button, "Gestionnairedeposte"},
    {"ID_Minutes", ToolKind::Button, "Minutes"},
    {"ID_Reorganiser", ToolKind::Button, "Reorganiser"},
    {"ID_Arbredespostesminutes", ToolKind::Button, "Arbredespostesminutes"},
    {"ID_Figerlesvolets", ToolKind::Button, "Figerlesvolets"},
    {"ID_Libererlesvolets", ToolKind::Button, "Libererlesvolets"},
    {"ID_Hauteurenviron", ToolKind::Button, "Hauteurenviron"},
    {"ID_CopyCell", ToolKind::Button, "CopyCell"},
    {"ID_ImportCSV", ToolKind::Button, "ImportCSV"},
    {"ID_RecordManage", ToolKind::Button, "RecordManage"},
    {"ID_PasteCell", ToolKind::Button, "PasteCell"},
    {"ID_OPTColors", ToolKind::Button, "OPTColors"},
    {"ID_OPTRound", ToolKind::Button, "OPTRound"},
    {"ID_OPTTree", ToolKind::Button, "OPTTree"},
    {"ID_OPTData", ToolKind::Button, "OPTData"},
    {"ID_OPTEnv", ToolKind::Button, "OPTEnv"},
    {"ID_OPTMethod", ToolKind::Button, "OPTMethod"},
    {"ID_OPTSafety", ToolKind::Button, "OPTSafety"},
    {"ID_Iteration", ToolKind::Button, "Iteration"},
    {"ID_OPTUpgrade", ToolKind::Button, "OPTUpgrade"},
    {"ID_OPTDirectory", ToolKind::Button, "OPTDirectory"},
    {"ID_SetPrefix", ToolKind::Button, "SetPrefix"},
    {"ID_MaintTools", ToolKind::Button, "MaintTools"},
    {"ID_ConfigEstimate", ToolKind::Button, "ConfigEstimate"},
    {"ID_SpecFormulas", ToolKind::Button, "SpecFormulas"},
    {"ID_WriteVar", ToolKind::Button, "WriteVar"},
    {"ID_SpecCols", ToolKind::Button, "SpecCols"},
    {"ID_FormulesSpecifiques", ToolKind::Button, "FormulesSpecifiques"},
    {"ID_SpecialColumnsMnu", ToolKind::Menu, "ColonnesSpéciales"},
    {"ID_ContextSpecialColumnsMnu", ToolKind::Menu, "ContextMnu"},
    {"ID_MergingDate", ToolKind::Button, "MergingDate"},
    {"ID_MergingFileName", ToolKind::Button, "MergingFileName"},
    {"ID_ContextMergingDate", ToolKind::Button, "ContextMergingDate"},
    {"ID_ContextMergingFileName", ToolKind::Button, "ContextMergingFileName"},
    {"ID_CreateAutoLinks", ToolKind::Button, "CreateAutoLinks"},
    {"ID_LinkThisTask", ToolKind::Button, "LinkThisTask"},
    {"ID_RemoveLink", ToolKind::Button, "RemoveLink"},
    {"ID_DisplayLinks", ToolKind::Button, "DisplayLinks"},
    {"ID_ExportArrays", ToolKind::Button, "ExportArrays"},
    {"ID_RemoveAllLinks", ToolKind::Button, "RemoveAllLinks"},
    {"ID_Transfer2Detail", ToolKind::Button, "Transfer2Detail"},
    {"ID_MenuBase", ToolKind::Menu, "Conversion en bases d'articles"},
    {"ID_BuildConversion", ToolKind::Button, "BuildConversion"},
    {"ID_ConvertFrame", ToolKind::Button, "ConvertFrame"},
    {"ID_ImportAnXLFile", ToolKind::Button, "ImportAnXLFile"},
    {"ID_PrintableDoc", ToolKind::Button, "PrintableDoc"},
    {"ID_CallOffContracts", ToolKind::Button, "CallOffContracts"},
    {"ID_Opensampleestimate", ToolKind::Button, "Opensampleestimate"},
    {"ID_Catalog", ToolKind::Button, "Catalog"},
    {"ID_OPTManagement", ToolKind::Button, "OPTManagement"},
    {"ID_FastUpdate", ToolKind::Button, "FastUpdate"},
    {"ID_FigerTousLesPrix", ToolKind::Menu, "FigerTousLesPrix"},
    {"ID_FixInBord", ToolKind::Menu, "Dans le bordereau"},
    {"ID_FixInMin", ToolKind::Button, "FixInMin"},
    {"ID_FreezePrices", ToolKind::Button, "FreezePrices"},
    {"ID_FreezeIncidences", ToolKind::Button, "FreezeIncidences"},
    {"ID_EditSelection", ToolKind::Button, "EditSelection"},
    {"ID_AdjustQty", ToolKind::Button, "AdjustQty"},
    {"ID_Hat", ToolKind::Button, "Hat"},
    {"ID_Macro", ToolKind::Button, "Macro"},
    {"ID_Macro1", ToolKind::Button, "Macro1"},
    {"ID_Macro2", ToolKind::Button, "Macro2"},
    {"ID_Macro3", ToolKind::Button, "Macro3"},
    {"ID_Macro4", ToolKind::Button, "Macro4"},
    {"ID_Macro5", ToolKind::Button, "Macro5"},
    {"ID_Macro6", ToolKind::Button, "Macro6"},
    {"ID_Macro7", ToolKind::Button, "Macro7"},
    {"ID_Macro8", ToolKind::Button, "Macro8"},
    {"ID_Macro9", ToolKind::Button, "Macro9"},
    {"ID_Macro10", ToolKind::Button, "Macro10"},
    {"ID_Forum", ToolKind::Button, "Forum"},
    {"ID_RemoveDeclaration", ToolKind::Button, "RemoveDeclaration"},
    {"ID_RemoveFlagProgress", ToolKind::Button, "RemoveFlagProgress"},
    {"ID_ColorMarkers", ToolKind::Button, "ColorMarkers"},
    {"ID_RecentFile1", ToolKind::Button, "RecentFile1"},
    {"ID_RecentFile2", ToolKind::Button, "RecentFile2"},
    {"ID_RecentFile3", ToolKind::Button, "RecentFile3"},
    {"ID_RecentFile4", ToolKind::Button, "RecentFile4"},
    {"ID_DispSum", ToolKind::Label, "SUM"},
    {"ID_English", ToolKind::Button, "English"},
    {"ID_French", ToolKind::Button, "Français"},
    {"ID_German", ToolKind::Button, "Deutch"},
    {"ID_Spanish", ToolKind::Button, "Español"},
};

// Item lists: tool IDs separated by blanks, "|" for a separator.
const DesignBand DesignBands[] = {
    {"Menu",
     "ID_Fichier ID_Fichierminutes ID_Fichierenvironnement ID_EditionBDR ID_Editionminutes ID_Editionenvironnement "
     "ID_EditionNOM ID_Organisation ID_Calcul ID_Format ID_Document ID_DonneesMDI ID_Donnees ID_Donneesminutes "
     "ID_DataNoms ID_Options ID_Outils ID_OutilsMDI ID_Ecran ID_Help ID_PopUpEditBordereau ID_PopUpEditMinutes "
     "ID_PopUpEditEnvironnement ID_PopUpEditArborescence ID_PopUpEditCatalog ID_PopUpSpecial ID_Situation "
     "ID_ContextLabel ID_HiddenRows"},
    {"General",
     "ID_NouveauDevis ID_Open ID_Save | ID_Gestiondesdevis... ID_RecordManage ID_Imprimer ID_Generateuretats "
     "ID_ExportsSuivi ID_Miseenpage ID_Zoned'impression ID_Apercuavantimpression | ID_AccessData "
     "ID_FindCurrentArticle ID_ReplaceByReference ID_Catalog | ID_SpecMsWord ID_MailMsWord ID_TextSpreadFunctions "
     "ID_WorkSheetMsExcel ID_Macro ID_Exportverssystemedecommande | ID_Cut ID_ButtonCopy ID_ButtonPaste ID_Annuler "
     "ID_Rechercher | ID_Partage ID_Simulation | ID_Somme ID_SommePRPV ID_SommePR ID_SommePV ID_Statistiques | "
     "ID_Modificationsautomatiques | ID_SPKinds ID_WFKinds ID_Currencies ID_Chargerparametres | ID_Reindexerledevis "
     "| ID_GroupedStatus ID_ColorInNoms | ID_Macro1 ID_Macro2 ID_Macro3 ID_Macro4 ID_Macro5 ID_Macro6 ID_Macro7 "
     "ID_Macro8 ID_Macro9 ID_Macro10"},
    {"Poste",
     "ID_Total_Unite | ID_Nouveauposte ID_Nouveausous-poste ID_Detruireposte | ID_Couperunposteouunebranche "
     "ID_Copierunposteouunebranche ID_Collerunposteouunebranche | ID_Force ID_Variante ID_MarquageauStabilo | "
     "ID_Font ID_Size ID_Zoom | ID_Inserer_minutes_Button ID_InsererAvant ID_Detruireligne_Minutes | ID_Bold "
     "ID_Italic ID_Underline | ID_AlignLeft ID_Center ID_AlignRight ID_Fusionneretcentrer ID_Interligne | ID_Bordure "
     "ID_Protectiondescellules... ID_SpreadsheetGrid ID_FindReplace | ID_Remplissage ID_Couleurdecaracteres | "
     "ID_IncrementGroup ID_DecrementGroup | ID_Glossaire ID_PremiereLigne ID_PresMinutes "
     "ID_Masquerledetaildesgroupes ID_HideNonQtyRows | ID_Reach100 ID_BoutonSituationSuivante | ID_Bookmark "
     "ID_AddBookmark ID_RemoveBookmark | ID_KeyOne ID_KeyTwo ID_RefreshNOM ID_Reporterlesvaleurs ID_DisplayWhat "
     "ID_SelectTheTree ID_TakeEnvirIntoAccount ID_Modeligne | ID_Chart ID_InsertCheckBox ID_InsertListBox ID_Hat "
     "ID_Mode"},
    {"Marqueurs", "ID_GommeStabilo ID_Jaune ID_Vert ID_Bleu ID_Rose ID_Orange ID_Mauve"},
    {"WordControl",
     "ID_DocumentMsWord | ID_KillMsWord ID_OpenAndFillWord ID_RefreshMsWord | ID_CreateRowText ID_EditRowText "
     "ID_KillRowText | ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray"},
};

// What each menu tool opens, named by the id of that tool. Menus nest by naming another menu tool:
// ID_Organisation holds ID_FigerTousLesPrix, which holds ID_FixInBord, which holds
// ID_FreezePrices. The order of the rows does not matter for this, because all tools exist before
// the first row is filled. The same tool may stand in several menus, as ID_Cut does, and it is
// then one tool with one state in all of them.
const DesignBand DesignMenus[] = {
    {"ID_Fichier",
     "ID_NouveauDevis ID_Open ID_Fermerdevis ID_Save ID_SAVE_AS | ID_Imprimer ID_Generateuretats | "
     "ID_WorkSheetMsExcel ID_ExportArrays ID_ImportAnXLFile ID_SpecMsWord ID_MailMsWord ID_Zoned'impression "
     "ID_Impressiondestitres ID_Miseenpage ID_Configurerl'imprimante | ID_RecentFile1 ID_RecentFile2 ID_RecentFile3 "
     "ID_RecentFile4 | ID_Quitter"},
    {"ID_Donnees",
     "ID_Actualisertoutledevis ID_FastUpdate ID_Genererbasespecifique | ID_AccessData ID_SetPrefix | "
     "ID_UpdateBaseWeb ID_GestionRemises ID_ContextD ID_AdressesWeb | ID_Conversionenbased'articles ID_MenuBase | "
     "ID_Trismultiples ID_FTZTools ID_IGETools"},
    {"ID_Help", "ID_Aide ID_PrintableDoc | ID_What'sNew ID_MiseAjourWEB... ID_Aproposde ID_Forum | ID_ConfigEstimate "
                "ID_Opensampleestimate"},
    {"ID_Organisation",
     "ID_Annuler | ID_Couperunposteouunebranche ID_Copierunposteouunebranche ID_Collerunposteouunebranche "
     "ID_RenumAllTasks | ID_Nouveauposte ID_Nouveausous-poste ID_Detruireposte | ID_Developpertouteslesbranches "
     "ID_Supprimertouteslesoptions ID_Supprimertouslesprixforces ID_FigerTousLesPrix | ID_LinkThisTask ID_RemoveLink "
     "ID_DisplayLinks ID_CreateAutoLinks ID_RemoveAllLinks | ID_Simulation ID_Partage"},
    {"ID_Supprimertouslesprixforces", "ID_Danslebordereau ID_Danslesminutes"},
    {"ID_Calcul", "ID_Somme ID_SommePR ID_SommePV ID_SommePRPV ID_Statistiques ID_Total_Unite ID_Iteration | "
                  "ID_Modificationsautomatiques | ID_Rechercherdesanomalies ID_Reportersurtoutledevis | "
                  "ID_Colonnesadonneesspecifiques ID_FormulesSpecifiques ID_SpecialColumnsMnu"},
    {"ID_Format",
     "ID_Alignement ID_Police ID_Bordure ID_Remplissage ID_Formatnombre ID_Appliquerdespolices ID_Policesdespostes "
     "ID_Alignementdespostes | ID_Largeurdecolonne ID_Ligne ID_Hauteurenviron ID_Interligne | "
     "ID_Protectiondescellules... ID_SpreadsheetGrid | ID_Zoom"},
    {"ID_Ligne", "ID_Hauteur... ID_Ajustementautomatique ID_Ajustementmanuel ID_Interligne"},
    {"ID_Options", "ID_OPTCalcs ID_OPTColors ID_OPTRound ID_OPTTree ID_OPTData ID_OPTEnv ID_OPTMethod ID_OPTSafety "
                   "ID_OPTManagement ID_OPTUpgrade ID_CallOffContracts ID_OPTDirectory | ID_PresMinutes"},
    {"ID_Outils",
     "ID_Gestiondesdevis... ID_RecordManage ID_Reinitialiserlagestion | ID_Variablesd'environnement | "
     "ID_Coefficientsbordereau ID_Construireunebasemarche ID_Marchesaubordereau | ID_Reindexerledevis "
     "ID_Optimiserledeviscourant ID_RepairCurrentEstimate | ID_Optimiserundevisouunebase... "
     "ID_Reparerundevisouunebase... ID_KillDvOrBs ID_ZipFile | ID_Fonctionsdesuivi | ID_Performances ID_MaintTools "
     "ID_Recover ID_NewQuotationParms ID_Chargerparametres ID_Macro | ID_Scribe ID_BasesZizazuvo | ID_Personnaliser"},
    {"ID_Reinitialiserlagestion", "ID_RemoveDeclaration ID_RemoveFlagProgress"},
    {"ID_Ecran", "ID_Cascade ID_Horizontal ID_Vertical ID_Reorganiserlesicones ID_Pleinecran | ID_Afficherlagrille "
                 "ID_Masquerledetaildesgroupes | ID_Figerlesvolets ID_Libererlesvolets"},
    {"ID_DonneesMDI", "ID_AccessData ID_SetPrefix | ID_UpdateBaseWeb ID_GestionRemises ID_ContextD ID_AdressesWeb | "
                      "ID_Conversionenbased'articles ID_MenuBase | ID_Trismultiples"},
    {"ID_Fichierminutes",
     "ID_NouveauDevis ID_Open ID_Fermerdevis ID_Save ID_SAVE_AS | ID_Configurerl'imprimante ID_Imprimer "
     "ID_Generateuretats ID_Sortiefichier | ID_WorkSheetMsExcel ID_ImportAnXLFile ID_SpecMsWord ID_MailMsWord | "
     "ID_RecentFile1 ID_RecentFile2 ID_RecentFile3 ID_RecentFile4 | ID_Quitter"},
    {"ID_Editionminutes",
     "ID_Annuler ID_Cut ID_Copy ID_Paste ID_CopyCell ID_PasteCell | ID_HideNonQtyRows ID_InsererAvant "
     "ID_Detruireligne_Minutes ID_Recopierverslebas ID_EditSelection ID_AdjustQty ID_Glossaire "
     "ID_Premierelignedubordereau ID_PremiereLigne | ID_Grouperal'impression ID_Separeral'impression "
     "ID_IncrementGroup ID_DecrementGroup | ID_Selectionnertout ID_Rechercher ID_Hat | ID_AddBookmark "
     "ID_RemoveBookmark ID_ReachParent ID_Graphiqueetendu ID_Texteetendu ID_Calculetendu | ID_Editerletexte"},
    {"ID_Donneesminutes",
     "ID_AccessData ID_FindCurrentArticle ID_ReplaceByReference ID_Catalog ID_SetPrefix | "
     "ID_Enregistrerarticle(s)senbase ID_Actualiserarticle(s)enbase ID_Mettreajourligne(s) ID_Enregistrerungroupe "
     "ID_InsertXLArticles | ID_UpdateBaseWeb ID_GestionRemises ID_ContextD ID_AdressesWeb | "
     "ID_Conversionenbased'articles ID_MenuBase ID_Trismultiples ID_FTZTools ID_IGETools"},
    {"ID_Fichierenvironnement",
     "ID_NouveauDevis ID_Open ID_Fermerdevis ID_Save ID_SAVE_AS | ID_Chargerfeuillecomplete ID_ImportCSV | "
     "ID_Imprimer ID_Zoned'impression ID_Apercuavantimpression ID_Impressiondestitres ID_Miseenpage "
     "ID_Configurerl'imprimante | ID_WorkSheetMsExcel ID_ImportEnviron ID_SpecMsWord ID_MailMsWord | ID_RecentFile1 "
     "ID_RecentFile2 ID_RecentFile3 ID_RecentFile4 | ID_Quitter"},
    {"ID_Editionenvironnement",
     "ID_Cut ID_Copy ID_Paste ID_Effacer ID_EffacerToutENV | ID_InsererCLC ID_KillCLC | ID_Rechercher ID_Allera "
     "ID_Hat | ID_Definirunnom ID_Collerunnom... ID_WriteVar ID_FreezeCalculatedCoefficients | ID_Chart "
     "ID_InsertCheckBox ID_InsertListBox | ID_InsertPageBreak ID_RemovePageBreak"},
    {"ID_EditionBDR",
     "ID_Cut ID_Copy ID_Paste ID_Effacer ID_EffacerTout ID_ColWidthGP ID_SetDefaultWidths | ID_Inserer ID_Detruire "
     "ID_Transfer2Detail ID_ColorMarkers | ID_Rechercher ID_Allera ID_Hat | ID_Collerunnom... ID_WriteVar "
     "ID_ReachParent"},
    {"ID_Scribe", "ID_Exporterscribe ID_Importerscribe ID_Commanderuneprestation ID_Spigao"},
    {"ID_OutilsMDI",
     "ID_ZipFile ID_Optimiserundevisouunebase... ID_Reparerundevisouunebase... ID_KillDvOrBs | ID_Performances "
     "ID_MaintTools ID_Recover ID_NewQuotationParms | ID_Scribe ID_BasesZizazuvo | ID_Personnaliser"},
    {"ID_PopUpEditMinutes",
     "ID_Gestionnairedeposte ID_Reorganiser ID_Bordereau ID_Minutes ID_Nomenclatures ID_Feuilled'environnement | "
     "ID_Masquerledetaildesgroupes ID_Annuler | ID_Cut ID_Copy ID_Paste | ID_Inserer_minutes_Button "
     "ID_Detruireligne_Minutes ID_InsererAvant ID_Premierelignedubordereau | ID_Grouperal'impression "
     "ID_Separeral'impression"},
    {"ID_PopUpEditEnvironnement",
     "ID_Gestionnairedeposte ID_Reorganiser ID_Bordereau ID_Minutes ID_Nomenclatures ID_Feuilled'environnement | "
     "ID_Cut ID_Copy ID_Paste ID_Effacer | ID_InsererCLC ID_KillCLC"},
    {"ID_PopUpEditCatalog",
     "ID_Gestionnairedeposte ID_Reorganiser ID_Bordereau ID_Minutes ID_Nomenclatures ID_Feuilled'environnement"},
    {"ID_ZipFile", "ID_Compresserundevis ID_Decompresserundevis"},
    {"ID_PopUpEditArborescence",
     "ID_Gestionnairedeposte ID_Reorganiser ID_Bordereau ID_Minutes ID_Nomenclatures ID_Feuilled'environnement | "
     "ID_Couperunposteouunebranche ID_Copierunposteouunebranche ID_Collerunposteouunebranche | ID_Nouveauposte "
     "ID_Nouveausous-poste ID_Detruireposte | ID_LinkThisTask ID_RemoveLink ID_DisplayLinks | ID_RenumAllTasks | "
     "ID_Statistiques"},
    {"ID_PopUpEditBordereau",
     "ID_Gestionnairedeposte ID_Reorganiser ID_Bordereau ID_Minutes ID_Nomenclatures ID_Feuilled'environnement | "
     "ID_Cut ID_Copy ID_Paste ID_Effacer | ID_Inserer ID_Detruire | ID_LinkThisTask ID_RemoveLink ID_DisplayLinks | "
     "ID_Alignement ID_Police ID_Bordure ID_Remplissage ID_Formatnombre ID_Appliquerdespolices"},
    {"ID_Policesdespostes", "ID_Policesdespostessimples ID_Policesdessoustotaux ID_Policesdutotalgeneral"},
    {"ID_Alignementdespostes", "ID_Alignementdessoustotaux ID_Alignementdutotalgeneral"},
    {"ID_EditionNOM", "ID_Copy ID_Paste | ID_TakeEnvirIntoAccount ID_Modeligne | ID_Reporterlesvaleurs ID_RefreshNOM | "
                      "ID_Modificationsautomatiques ID_Trismultiples ID_PresMinutes | ID_WorkSheetMsExcel "
                      "ID_Exportverssystemedecommande | ID_Rechercher"},
    {"ID_Document",
     "ID_DocumentMsWord | ID_KillMsWord ID_OpenAndFillWord ID_RefreshMsWord | ID_CreateRowText ID_EditRowText "
     "ID_KillRowText | ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray"},
    {"ID_DataNoms",
     "ID_AccessData ID_FindCurrentArticle ID_Catalog ID_SetPrefix | ID_UpdateBaseWeb ID_GestionRemises ID_ContextD "
     "ID_AdressesWeb | ID_Conversionenbased'articles ID_MenuBase | ID_FTZTools ID_IGETools"},
    {"ID_PopUpSpecial", "ID_SpecCols ID_SpecFormulas ID_ContextSpecialColumnsMnu"},
    {"ID_FTZTools", "ID_ImportSchemelect ID_ExportSchemelect"},
    {"ID_MenuBase", "ID_BuildConversion ID_ConvertFrame"},
    {"ID_IGETools", "ID_ImportSeeExpert ID_ExportSeeExpert"},
    {"ID_Fonctionsdesuivi",
     "ID_ExportsSuivi ID_TransformTracking ID_TrackToTrack ID_TransformEstimate ID_Reach100 ID_FrozenArea"},
    {"ID_FigerTousLesPrix", "ID_FixInBord ID_FixInMin"},
    {"ID_FixInBord", "ID_FreezePrices ID_FreezeIncidences"},
    {"ID_SpecialColumnsMnu", "ID_MergingDate ID_MergingFileName"},
    {"ID_ContextSpecialColumnsMnu", "ID_ContextMergingDate ID_ContextMergingFileName"},
};

// A width for one combo box, kept apart from DesignTools because the other kinds of tool are given
// none here.
struct ComboWidth {
    // Looked up with model.tool, so it must be spelled as in DesignTools; a row whose id is not
    // found is passed over without a message.
    const char* id;
    // Handed unchanged to Tool::setWidth.
    int width;
};

// Each of the eleven ComboBox tools in DesignTools has a row here. A combo added to the design
// without a row keeps whatever width the model gives it.
const ComboWidth ComboWidths[] = {{"ID_Font", 118},          {"ID_Size", 40},       {"ID_Zoom", 60},
                                  {"ID_Mode", 170},          {"ID_KeyOne", 150},    {"ID_KeyTwo", 150},
                                  {"ID_SelectTheTree", 170}, {"ID_Bookmark", 300},  {"ID_GroupedStatus", 190},
                                  {"ID_DisplayWhat", 220},   {"ID_ColorInNoms", 75}};

// The entries offered by ID_Size, in rising order. They are appended as they stand, without
// sorting, so a new size has to be put in its place by hand. The steps are uneven on purpose of
// the list: 25 stands between 24 and 26, and nothing between 48 and 72.
const char* const FontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                 "20", "22", "24", "25", "26", "36", "48", "72"};

// Appends the items of one design row to a band, from left to right. It does not empty the band
// first, so filling the same band twice would double its content; BuildMainToolbars calls it once
// for each row.
void Fill(toolbar::Band& band, const DesignBand& design)
{
    // "ID_Aide ID_PrintableDoc | ID_What'sNew" splits into four parts: three ids and one separator
    // mark. Skipping empty parts makes doubled or trailing blanks harmless, so the joined pieces
    // of a long list need not be spaced exactly.
    const QStringList items = QString::fromUtf8(design.items).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        // Only a part that is exactly "|" makes a separator. Without blanks around it the mark
        // would become part of an id, and both the separator and the neighbouring tool would be
        // lost from the band.
        if (item == QLatin1String("|"))
            band.appendSeparator();
        else
            band.appendTool(item);
    }
}

// The category of a tool is the menu of the menu bar, or else the toolbar,
// where it first stands; sub-menus count for the menu that holds them.
void SetCategories(toolbar::ToolBarModel& model)
{
    // Tools that already have their category, shared by the menu pass and the toolbar pass below.
    // This set is what makes the first place win: ID_Save gets ID_Fichier from the menu bar, and
    // the later walk over the General toolbar leaves it alone. Ids go through toolbar::Key on both
    // insert and lookup, so the two always compare in the same form.
    QSet<QString> done;
    // Walks a band depth first and gives one category to all it finds there. It is a std::function
    // rather than a plain lambda variable because it calls itself by name. It captures by
    // reference, which is fine as it is used only inside this function.
    std::function<void(const toolbar::Band&, const QString&)> walk = [&](const toolbar::Band& band,
                                                                         const QString& category) {
        for (int i = 0; i < band.count(); ++i) {
            toolbar::Tool* tool = band.toolAt(i);
            // Separators have no category, and a null entry has nothing to set. A tool met before
            // is skipped together with its sub-menu, whose content was walked at the first
            // meeting.
            if (!tool || tool->kind() == ToolKind::Separator || done.contains(toolbar::Key(tool->id())))
                continue;
            // Marked before the sub-menu is entered. Should a menu ever hold itself, directly or
            // through another menu, the second meeting stops here instead of recursing without
            // end.
            done.insert(toolbar::Key(tool->id()));
            tool->setCategory(category);
            // The category is passed down unchanged, so ID_FreezePrices, three levels deep, gets
            // ID_Organisation and not ID_FixInBord. Going down at once also means that
            // ID_Interligne is first met inside ID_Ligne and still gets ID_Format, the menu that
            // holds both places.
            if (tool->menuBand())
                walk(*tool->menuBand(), category);
        }
    };
    // The menu bar goes first so that menus take precedence over toolbars. It may be null, which
    // the loop condition tests, and then only the toolbars give categories.
    toolbar::Band* bar = model.menuBar();
    // Bar order decides between menus that share a tool. ID_AccessData stands in four data menus
    // and gets ID_DonneesMDI, the first of them on the bar; ID_Gestionnairedeposte stands only in
    // the pop-up menus and gets ID_PopUpEditBordereau.
    for (int i = 0; bar && i < bar->count(); ++i) {
        toolbar::Tool* menu = bar->toolAt(i);
        // A bar entry that an earlier menu already holds keeps the category it got there, and is
        // not made a category of its own.
        if (!menu || done.contains(toolbar::Key(menu->id())))
            continue;
        // Recorded before its own menu is walked, so that a nested reference back to this entry
        // cannot change its category.
        done.insert(toolbar::Key(menu->id()));
        // An entry of the bar is its own category. This covers the labels on the bar as well:
        // ID_Situation gets "ID_Situation", although it opens nothing.
        menu->setCategory(menu->id());
        // Labels and other entries without a menu band end here, having no items to pass a
        // category to.
        if (menu->menuBand())
            walk(*menu->menuBand(), menu->id());
    }
    // Second pass, for tools that stand in no menu: ID_Bookmark gets "Poste" and ID_Jaune gets
    // "Marqueurs". A tool that stands in no list at all, such as ID_DispSum, is never reached and
    // is given no category here.
    for (const DesignBand& band : DesignBands) {
        // DesignBands also contains the menu bar, which the first pass has dealt with; the
        // comparison with bar leaves it out. A band that the model does not have is skipped.
        if (toolbar::Band* toolBar = model.band(QString::fromUtf8(band.name)); toolBar && toolBar != bar)
            walk(*toolBar, toolBar->name());
    }
}

} // namespace

// Builds in an order that each step depends on: tools first, then their widths, items and colours,
// then the menus and bands that refer to them, then the categories read from the filled bands. The
// resulting state is recorded last. It expects an empty model, since nothing already in the model
// is removed.
void BuildMainToolbars(toolbar::ToolBarModel& model)
{
    // The caller's redraw setting is remembered and restored at the end, so that hundreds of
    // additions do not each ask for drawing and a caller that had redraw off keeps it off.
    const bool redraw = model.redraw();
    model.setRedraw(false);

    // All tools are created before any band is filled, because the lists name tools that may come
    // later in the table, including menus used inside other menus.
    for (const DesignTool& design : DesignTools) {
        toolbar::Tool* tool = model.addTool(QString::fromUtf8(design.id), design.kind);
        // A row for which the model returns no tool is passed over, and the rest of the design is
        // still built.
        if (tool) {
            // The conversion from UTF-8 matters for captions such as "&Données", where reading the
            // bytes as Latin-1 would turn the accented letter into two characters.
            tool->setCaption(QString::fromUtf8(design.caption));
            tool->setName(QString::fromUtf8(design.caption));
        }
    }
    // Widths are set by id after the tools exist; before that, each lookup would find nothing and
    // the row would be dropped.
    for (const ComboWidth& combo : ComboWidths) {
        if (toolbar::Tool* tool = model.tool(QString::fromUtf8(combo.id)))
            tool->setWidth(combo.width);
    }
    // The size combo is the only one given its entries here. The mode combo, for example, has its
    // third item corrected later by UpdateSumAndModeTools.
    if (toolbar::Tool* size = model.tool(QStringLiteral("ID_Size"))) {
        for (const char* text : FontSizes)
            size->addItem(QString::fromUtf8(text));
        // Set once the list is complete. "72" is also the last entry of FontSizes, so the text
        // shown at the start is one that the list offers.
        size->setText(QStringLiteral("72"));
    }
    // Shared by the context label and the hidden-rows label, while the situation label gets its
    // own green, so the two colours tell the kinds of notice on the menu bar apart.
    const QColor darkBlue(0, 0, 128);
    // The three label ids must keep their rows in DesignTools, because the tool found is used
    // directly. Renaming one in the table means renaming it here too.
    model.tool(QStringLiteral("ID_Situation"))->setTextColor(QColor(0, 128, 0));
    model.tool(QStringLiteral("ID_ContextLabel"))->setTextColor(darkBlue);
    model.tool(QStringLiteral("ID_HiddenRows"))->setTextColor(darkBlue);

    // Fills the menus before the bands exist. That is possible because a menu's items belong to
    // the menu tool and not to the bar it hangs from.
    for (const DesignBand& menu : DesignMenus) {
        // A row takes effect only if its id is a tool that has a menu band. Changing a tool's kind
        // from Menu to Button in DesignTools would therefore leave its list unused.
        if (toolbar::Tool* tool = model.tool(QString::fromUtf8(menu.name)); tool && tool->menuBand())
            Fill(*tool->menuBand(), menu);
    }
    // The next free toolbar row. It goes 0 for General, 1 for Poste and 2 for Marqueurs, and
    // stands at 3 when WordControl is reached, which then takes 3 - 1 = 2.
    int row = 0;
    // The order of DesignBands sets the layout. WordControl must come directly after Marqueurs,
    // since it joins whichever toolbar was docked last, and moving it to the front would ask for
    // row -1.
    for (const DesignBand& design : DesignBands) {
        const QString name = QString::fromUtf8(design.name);
        // The kind of a band is not stored in the table; the name "Menu" alone makes the one menu
        // bar.
        const bool isMenuBar = name == QLatin1String(MenuBarName);
        toolbar::Band* band = model.addBand(name, isMenuBar ? toolbar::BandKind::MenuBar : toolbar::BandKind::ToolBar);
        // A band that the model does not create uses no row, as the counter moves only when a
        // toolbar is docked, so no gap is left.
        if (!band)
            continue;
        // Comes before the test for the menu bar, because the bar needs its items too; only the
        // docking below is for toolbars.
        Fill(*band, design);
        // The menu bar is given no dock position and does not advance the counter, so General
        // starts on row 0.
        if (isMenuBar)
            continue;
        // General and Poste on rows of their own, the two small toolbars share the third.
        if (name == QLatin1String(WordBar))
            band->setDock(toolbar::DockArea::Top, row - 1, 1);
        else
            band->setDock(toolbar::DockArea::Top, row++, 0);
    }
    // Has to wait until the menus and all bands are filled, as it reads the categories from where
    // the tools stand. Called any earlier, it would find empty bands and leave tools without a
    // category.
    SetCategories(model);

    // The shortcut belongs to the tool, so it is set once even though ID_Open stands in four menus
    // and lists. Like the labels above, these four ids are used directly and must stay in
    // DesignTools. The pairs hold plain literals, which are converted on use.
    for (const auto& [id, keys] : {std::pair{"ID_NouveauDevis", "Ctrl+N"}, std::pair{"ID_Open", "Ctrl+O"},
                                   std::pair{"ID_Save", "Ctrl+S"}, std::pair{"ID_Imprimer", "Ctrl+P"}})
        model.tool(QString::fromUtf8(id))->setShortcut(QString::fromUtf8(keys));
    // Records the finished model as the state that a layout reset returns to. Anything set after
    // this call would be missing from that state, so additions to the default design belong above
    // it.
    model.keepDesign();
    // Restored only once the design is complete and recorded, so that no half-built toolbar is
    // drawn.
    model.setRedraw(redraw);
}

} // namespace toolbars
