// What each view shows, hides, enables and disables of the main window's tools.
#include "toolbars/ViewTables.h"

#include "toolbars/IconList.h"

namespace toolbars {

namespace {

// Tool IDs separated by blanks.
const ToolLists ViewX{
    .shownDisabled = "ID_CallOffContracts ID_Imprimer ID_Generateuretats",
    .shown = "ID_Trismultiples ID_Fichier ID_DonneesMDI ID_Options ID_OutilsMDI ID_Help ID_Reparerundevisouunebase...",
    .hiddenDisabled = "ID_Iteration ID_Zoom ID_Cut ID_Copy ID_ButtonCopy ID_Paste ID_ButtonPaste ID_Effacer ID_Mode",
    .hidden =
        "ID_IncrementGroup ID_DecrementGroup ID_ContextD ID_ContextLabel ID_ExportArrays ID_HideNonQtyRows "
        "ID_HiddenRows ID_RecordManage ID_FormulesSpecifiques ID_SpecialColumnsMnu ID_ContextSpecialColumnsMnu "
        "ID_ColWidthGP ID_SetDefaultWidths ID_Macro ID_Macro1 ID_Macro2 ID_Macro3 ID_Macro4 ID_Macro5 ID_Macro6 "
        "ID_Macro7 ID_Macro8 ID_Macro9 ID_Macro10 ID_ColorInNoms ID_GroupedStatus ID_BoutonSituationSuivante "
        "ID_Catalog ID_Hat ID_DisplayWhat ID_Situation ID_Transfer2Detail ID_Gestiondesdevis... ID_Interligne "
        "ID_Protectiondescellules... ID_EditionNOM ID_FichierMinutes ID_Fichierenvironnement ID_Organisation "
        "ID_EditionBDR ID_EditionMinutes ID_Editionenvironnement ID_Calcul ID_Format ID_Donnees ID_Donneesminutes "
        "ID_DataNoms ID_Outils ID_Ecran ID_SpreadsheetGrid ID_FindReplace ID_Apercuavantimpression "
        "ID_Masquerledetaildesgroupes ID_Allera ID_SelectTheTree ID_SPKinds ID_WFKinds ID_Currencies "
        "ID_Chargerparametres ID_TakeEnvirIntoAccount ID_Somme ID_SommePR ID_SommePV ID_SommePRPV "
        "ID_Reindexerledevis ID_DocumentMsWord ID_Document ID_WorksheetMsExcel ID_PresMinutes ID_Annuler "
        "ID_Fonctionsdesuivi ID_ExportsSuivi ID_Reach100 ID_Zoned'impression ID_Impressiondestitres "
        "ID_Configurerl'imprimante ID_Miseenpage ID_FindCurrentArticle ID_ReplaceByReference ID_EffacerTout "
        "ID_PopUpEditArborescence ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpEditMinutes ID_PopUpSpecial "
        "ID_PopUpEditEnvironnement ID_Statistiques ID_MarquageauStabilo ID_SpecMsWord ID_MailMsWord "
        "ID_TextSpreadFunctions ID_Chart ID_InsertCheckBox ID_InsertListBox ID_KeyOne ID_KeyTwo ID_Rechercher "
        "ID_Simulation ID_Partage ID_ModeLigne ID_Sortiefichier ID_Reporterlesvaleurs ID_RefreshNOM "
        "ID_Modificationsautomatiques ID_Exportverssystemedecommande ID_CopyCell ID_PasteCell ID_EditRowText "
        "ID_CreateRowText ID_KillRowText ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray ID_Bookmark "
        "ID_AddBookmark ID_RemoveBookmark",
    .enabled = "ID_AccessData ID_OPTSafety ID_OPTUpgrade",
    .disabled =
        "ID_ExportSchemelect ID_ImportSchemelect ID_ExportSeeExpert ID_ImportSeeExpert ID_OPTColors ID_OPTCalcs "
        "ID_OPTRound ID_OPTTree ID_OPTEnv ID_OPTData ID_OPTMethod ID_Gestionnairedeposte ID_Bordereau ID_Minutes "
        "ID_Reorganiser ID_Nomenclatures ID_Feuilled'environnement ID_Fermerdevis ID_SAVE_AS ID_Save ID_Inserer "
        "ID_Detruire",
};

// Each list is one string built from adjacent literals, which the language joins with nothing
// between them. The blank that ends every piece but the last is therefore data: without it ID_Copy
// and ID_ButtonCopy, which meet at a line break below, would become ID_CopyID_ButtonCopy and
// neither tool would be named. ID_Afficherlagrille stands in shown because its row in RowsA leaves
// that side untouched; RowsB, RowsM and RowsN set it in the row instead.
const ToolLists ViewA{
    .shownEnabled =
        "ID_CallOffContracts ID_Calcul ID_MarquageauStabilo ID_SpecMsWord ID_Construireunebasemarche ID_Copy "
        "ID_ButtonCopy ID_DocumentMsWord ID_Effacer ID_Fonctionsdesuivi ID_Generateuretats ID_Imprimer ID_Paste "
        "ID_ButtonPaste ID_Reindexerledevis ID_WorksheetMsExcel ID_Nouveauposte ID_Nouveausous-poste "
        "ID_Detruireposte ID_Couperunposteouunebranche ID_Copierunposteouunebranche ID_Collerunposteouunebranche",
    .shownDisabled = "ID_Mode ID_Annuler",
    .shown =
        "ID_Macro ID_ColWidthGP ID_SetDefaultWidths ID_Trismultiples ID_ExportArrays ID_Transfer2Detail ID_ContextD "
        "ID_Gestiondesdevis... ID_Fichier ID_Organisation ID_EditionBDR ID_Donnees ID_Options ID_Outils ID_Ecran "
        "ID_Help ID_SPKinds ID_WFKinds ID_Currencies ID_Chargerparametres ID_Afficherlagrille ID_Document "
        "ID_ExportsSuivi ID_Rechercherdesanomalies ID_Total_Unite ID_Force ID_Variante ID_Statistiques ID_Rechercher "
        "ID_Simulation ID_Partage ID_Modificationsautomatiques ID_Reparerundevisouunebase...",
    .hiddenDisabled = "ID_Format ID_Zoom ID_Cut ID_Detruire ID_Inserer ID_Iteration",
    .hiddenEnabled = "ID_TextSpreadFunctions",
    .hidden =
        "ID_IncrementGroup ID_DecrementGroup ID_HideNonQtyRows ID_HiddenRows ID_ColorInNoms ID_DisplayWhat "
        "ID_Catalog ID_Interligne ID_Protectiondescellules... ID_EditionNOM ID_FichierMinutes "
        "ID_Fichierenvironnement ID_EditionMinutes ID_Editionenvironnement ID_DonneesMDI ID_Donneesminutes "
        "ID_DataNoms ID_OutilsMDI ID_Apercuavantimpression ID_Masquerledetaildesgroupes ID_Allera ID_SelectTheTree "
        "ID_Colonnesadonneesspecifiques ID_FormulesSpecifiques ID_SpecialColumnsMnu "
        "ID_ContextSpecialColumnsMnu ID_Configurerl'imprimante ID_Detruireligne_Minutes ID_EffacerTout "
        "ID_Figerlesvolets ID_FindCurrentArticle ID_ReplaceByReference ID_Glossaire ID_Impressiondestitres "
        "ID_InsererAvant ID_Inserer_minutes_Button ID_Libererlesvolets ID_Miseenpage ID_PremiereLigne "
        "ID_PopUpEditArborescence ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpSpecial "
        "ID_PopUpEditEnvironnement ID_PopUpEditMinutes ID_PresMinutes ID_TakeEnvirIntoAccount "
        "ID_Reportersurtoutledevis ID_GroupedStatus ID_Zoned'impression ID_Font ID_Size ID_Bold ID_Italic "
        "ID_Underline ID_AlignLeft ID_Center ID_AlignRight ID_Fusionneretcentrer ID_Currency ID_Percent ID_Virgule "
        "ID_Date ID_Bordure ID_SpreadsheetGrid ID_FindReplace ID_Remplissage ID_Couleurdecaracteres ID_Somme "
        "ID_Chart ID_InsertCheckBox ID_InsertListBox ID_MailMsWord ID_KeyOne ID_KeyTwo ID_ModeLigne ID_Sortiefichier "
        "ID_Reporterlesvaleurs ID_RefreshNOM ID_Exportverssystemedecommande ID_EditRowText ID_CreateRowText "
        "ID_KillRowText ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray ID_CopyCell ID_PasteCell "
        "ID_Bookmark ID_AddBookmark ID_RemoveBookmark",
    .enabled = "ID_LinkThisTask ID_RemoveLink ID_RenumAllTasks ID_AccessData ID_ExportSchemelect ID_ExportSeeExpert "
               "ID_Bordereau ID_Minutes ID_Reorganiser ID_Nomenclatures ID_Feuilled'environnement ID_Fermerdevis "
               "ID_Marchesaubordereau ID_Definirunnom",
    .disabled =
        "ID_DisplayLinks ID_ImportSchemelect ID_ImportSeeExpert ID_Gestionnairedeposte ID_Collerunnom... ID_WriteVar "
        "ID_InsertPageBreak ID_RemovePageBreak",
};

// Of the six tools for adding, removing, cutting and pasting a poste, which A and B show enabled,
// only ID_Nouveauposte and ID_Detruireposte are enabled here; the other four stay in sight but
// disabled. ID_Save and ID_SAVE_AS are disabled by the list and have no row in RowsT, so neither
// the read-only state nor the kind of estimate changes them in this view. ID_Reach100 and ID_Hat
// are hidden outright for the same reason: no row brings them back.
const ToolLists ViewT{
    .shownEnabled = "ID_CallOffContracts ID_DocumentMsWord ID_Nouveauposte ID_Detruireposte",
    .shownDisabled = "ID_SpecMsWord ID_WorksheetMsExcel ID_Nouveausous-poste ID_Couperunposteouunebranche "
                     "ID_Copierunposteouunebranche ID_Collerunposteouunebranche",
    .shown = "ID_Trismultiples ID_Gestiondesdevis... ID_Fichier ID_Ecran ID_Help ID_Document "
             "ID_Reparerundevisouunebase...",
    .hiddenDisabled =
        "ID_Calcul ID_Format ID_Zoom ID_MarquageauStabilo ID_Detruire ID_Effacer ID_Generateuretats ID_Imprimer "
        "ID_Inserer ID_Mode ID_Paste ID_ButtonPaste ID_Iteration ID_Copy ID_ButtonCopy ID_Cut",
    .hiddenEnabled = "ID_TextSpreadFunctions ID_Reindexerledevis",
    .hidden =
        "ID_ExportArrays ID_ContextLabel ID_ContextD ID_HideNonQtyRows ID_HiddenRows ID_FormulesSpecifiques "
        "ID_SpecialColumnsMnu ID_ContextSpecialColumnsMnu ID_ColWidthGP ID_SetDefaultWidths ID_Macro ID_Macro1 "
        "ID_Macro2 ID_Macro3 ID_Macro4 ID_Macro5 ID_Macro6 ID_Macro7 ID_Macro8 ID_Macro9 ID_Macro10 "
        "ID_IncrementGroup ID_DecrementGroup ID_ColorInNoms ID_BoutonSituationSuivante ID_Catalog ID_Hat "
        "ID_DisplayWhat ID_Transfer2Detail ID_Interligne ID_Protectiondescellules... ID_EditionNOM ID_FichierMinutes "
        "ID_Fichierenvironnement ID_Organisation ID_EditionBDR ID_EditionMinutes ID_Editionenvironnement "
        "ID_DonneesMDI ID_Donnees ID_Donneesminutes ID_DataNoms ID_Options ID_Outils ID_OutilsMDI "
        "ID_Apercuavantimpression ID_Masquerledetaildesgroupes ID_Allera ID_SelectTheTree ID_SPKinds ID_WFKinds "
        "ID_Currencies ID_Chargerparametres ID_Annuler ID_Afficherlagrille ID_Colonnesadonneesspecifiques "
        "ID_Configurerl'imprimante ID_EffacerTout ID_Fonctionsdesuivi ID_ExportsSuivi ID_Reach100 ID_Figerlesvolets "
        "ID_FindCurrentArticle ID_ReplaceByReference ID_Impressiondestitres ID_Libererlesvolets ID_Miseenpage "
        "ID_PopUpEditArborescence ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpSpecial "
        "ID_PopUpEditEnvironnement ID_PopUpEditMinutes ID_Rechercherdesanomalies ID_TakeEnvirIntoAccount "
        "ID_Reportersurtoutledevis ID_Zoned'impression ID_Font ID_Size ID_Bold ID_Italic ID_Underline ID_AlignLeft "
        "ID_Center ID_AlignRight ID_Fusionneretcentrer ID_Currency ID_Percent ID_Virgule ID_Date ID_Bordure "
        "ID_SpreadsheetGrid ID_FindReplace ID_Remplissage ID_Couleurdecaracteres ID_Total_Unite ID_Force ID_Variante "
        "ID_EditRowText ID_CreateRowText ID_KillRowText ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray "
        "ID_Inserer_minutes_Button ID_InsererAvant ID_Detruireligne_Minutes ID_Glossaire ID_PremiereLigne "
        "ID_GroupedStatus ID_PresMinutes ID_Statistiques ID_Somme ID_Chart ID_InsertCheckBox ID_InsertListBox "
        "ID_MailMsWord ID_KeyOne ID_KeyTwo ID_Rechercher ID_Simulation ID_Partage ID_ModeLigne ID_Sortiefichier "
        "ID_Reporterlesvaleurs ID_RefreshNOM ID_Modificationsautomatiques ID_SommePR ID_SommePV ID_SommePRPV "
        "ID_Exportverssystemedecommande ID_CopyCell ID_PasteCell ID_Bookmark ID_AddBookmark ID_RemoveBookmark",
    .enabled =
        "ID_Gestionnairedeposte ID_Bordereau ID_Minutes ID_Nomenclatures ID_Feuilled'environnement ID_Fermerdevis",
    .disabled =
        "ID_LinkThisTask ID_RemoveLink ID_DisplayLinks ID_RenumAllTasks ID_ExportSchemelect ID_ImportSchemelect "
        "ID_ExportSeeExpert ID_ImportSeeExpert ID_AccessData ID_ConfigEstimate ID_Reorganiser ID_Save "
        "ID_Collerunnom... ID_WriteVar ID_InsertPageBreak ID_RemovePageBreak ID_Definirunnom ID_SAVE_AS",
};

// The disabled list holds ID_Bordereau, while ID_Gestionnairedeposte, ID_Minutes, ID_Nomenclatures
// and ID_Feuilled'environnement are enabled. The pattern runs through the tables: A disables
// ID_Gestionnairedeposte, M ID_Minutes, N ID_Nomenclatures and E ID_Feuilled'environnement, each
// enabling the other four. T enables all five and X disables all five. Keep the seven tables in
// step when one of these commands changes. ID_Figerlesvolets and ID_Libererlesvolets stand in
// hidden and also have rows in RowsB, so what the user sees of them depends on the rows being
// applied after the lists.
const ToolLists ViewB{
    .shownEnabled =
        "ID_Remplissage ID_Largeurdecolonne ID_Bold ID_Italic ID_Underline ID_AlignLeft ID_AlignRight ID_Center "
        "ID_Fusionneretcentrer ID_Couleurdecaracteres ID_CallOffContracts ID_Calcul ID_Format ID_Zoom "
        "ID_MarquageauStabilo ID_SpecMsWord ID_Construireunebasemarche ID_Copy ID_ButtonCopy ID_Cut ID_Detruire "
        "ID_DocumentMsWord ID_Effacer ID_Generateuretats ID_Imprimer ID_Inserer ID_Paste ID_ButtonPaste "
        "ID_Reindexerledevis ID_WorksheetMsExcel ID_Zoned'impression ID_Fonctionsdesuivi ID_Nouveauposte "
        "ID_Nouveausous-poste ID_Detruireposte ID_Couperunposteouunebranche ID_Copierunposteouunebranche "
        "ID_Collerunposteouunebranche",
    .shownDisabled = "ID_Mode ID_Annuler",
    .shown =
        "ID_Macro ID_Trismultiples ID_ExportArrays ID_Transfer2Detail ID_ContextD ID_Gestiondesdevis... "
        "ID_Interligne ID_Fichier ID_Organisation ID_EditionBDR ID_Donnees ID_Options ID_Outils ID_Ecran ID_Help "
        "ID_SPKinds ID_WFKinds ID_Currencies ID_Chargerparametres ID_Supprimertouteslesoptions "
        "ID_Colonnesadonneesspecifiques ID_FormulesSpecifiques ID_SpecialColumnsMnu ID_ContextSpecialColumnsMnu "
        "ID_Apercuavantimpression ID_Configurerl'imprimante ID_Document ID_Miseenpage ID_Rechercherdesanomalies "
        "ID_Appliquerdespolices ID_Policesdespostes ID_Alignementdespostes ID_ExportsSuivi ID_Font ID_Size ID_Allera "
        "ID_EffacerTout ID_Impressiondestitres ID_Bordure ID_Protectiondescellules... ID_Currency ID_Percent "
        "ID_Virgule ID_Date ID_Total_Unite ID_Force ID_Variante ID_Ligne ID_Statistiques ID_Rechercher "
        "ID_Modificationsautomatiques ID_Reparerundevisouunebase...",
    .hiddenDisabled = "ID_Iteration",
    .hiddenEnabled = "ID_HauteurEnviron ID_TextSpreadFunctions",
    .hidden =
        "ID_IncrementGroup ID_DecrementGroup ID_ColWidthGP ID_SetDefaultWidths ID_ColorInNoms ID_HideNonQtyRows "
        "ID_HiddenRows ID_DisplayWhat ID_Catalog ID_EditionNOM ID_FichierMinutes ID_Fichierenvironnement "
        "ID_EditionMinutes ID_Editionenvironnement ID_DonneesMDI ID_Donneesminutes ID_DataNoms ID_OutilsMDI "
        "ID_Masquerledetaildesgroupes ID_SelectTheTree ID_Detruireligne_Minutes ID_FindCurrentArticle "
        "ID_ReplaceByReference ID_Glossaire ID_InsererAvant ID_Inserer_minutes_Button ID_PremiereLigne "
        "ID_PopUpEditArborescence ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpSpecial "
        "ID_PopUpEditEnvironnement ID_PopUpEditMinutes ID_PresMinutes ID_TakeEnvirIntoAccount "
        "ID_Reportersurtoutledevis ID_GroupedStatus ID_EditRowText ID_CreateRowText ID_KillRowText ID_CreateArray "
        "ID_EditArray ID_EditArrayCalc ID_KillArray ID_SpreadsheetGrid ID_FindReplace ID_Somme ID_Chart "
        "ID_InsertCheckBox ID_InsertListBox ID_MailMsWord ID_KeyOne ID_KeyTwo ID_Simulation ID_Partage ID_ModeLigne "
        "ID_Sortiefichier ID_Reporterlesvaleurs ID_RefreshNOM ID_Exportverssystemedecommande ID_CopyCell "
        "ID_PasteCell ID_Bookmark ID_AddBookmark ID_RemoveBookmark ID_Figerlesvolets ID_Libererlesvolets",
    .enabled = "ID_LinkThisTask ID_RemoveLink ID_DisplayLinks ID_RenumAllTasks ID_Alignement ID_Police ID_FormatNombre "
               "ID_ExportSchemelect ID_ExportSeeExpert ID_AccessData ID_Gestionnairedeposte ID_Minutes ID_Reorganiser "
               "ID_Nomenclatures ID_Feuilled'environnement ID_Collerunnom... ID_WriteVar ID_Fermerdevis "
               "ID_Marchesaubordereau ID_Definirunnom",
    .disabled = "ID_ImportSchemelect ID_ImportSeeExpert ID_Bordereau ID_InsertPageBreak ID_RemovePageBreak",
};

// The menus change with the view: ID_FichierMinutes, ID_EditionMinutes and ID_Donneesminutes are
// shown here, and ID_Fichier, ID_EditionBDR and ID_Donnees, which A and B show, are hidden. A menu
// added to one group needs its counterpart hidden in the same table. ID_TextSpreadFunctions is
// shown and ID_SpecMsWord hidden, the reverse of A, B, N and E; the hidden one of the two remains
// enabled, so only its visibility differs. The cell copy and bookmark tools are hidden in the
// other six views.
const ToolLists ViewM{
    .shownEnabled =
        "ID_Bold ID_Italic ID_Underline ID_EditSelection ID_AdjustQty ID_CallOffContracts ID_Calcul "
        "ID_MarquageauStabilo ID_TextSpreadFunctions ID_Copy ID_ButtonCopy ID_Cut ID_Detruire ID_DocumentMsWord "
        "ID_Effacer ID_Fonctionsdesuivi ID_Generateuretats ID_Imprimer ID_Inserer ID_Paste ID_ButtonPaste "
        "ID_Reindexerledevis ID_WorksheetMsExcel ID_CopyCell ID_PasteCell",
    .shownDisabled =
        "ID_Construireunebasemarche ID_EditRowText ID_CreateRowText ID_KillRowText ID_CreateArray ID_EditArray "
        "ID_KillArray ID_Mode",
    .shown =
        "ID_Macro ID_ContextD ID_Trismultiples ID_Grouperal'impression ID_Separeral'impression ID_Gestiondesdevis... "
        "ID_FichierMinutes ID_EditionMinutes ID_Donneesminutes ID_Options ID_Outils ID_Ecran ID_Help ID_SPKinds "
        "ID_WFKinds ID_Currencies ID_Chargerparametres ID_Annuler ID_Configurerl'imprimante ID_Document "
        "ID_ExportsSuivi ID_Rechercherdesanomalies ID_Total_Unite ID_Inserer_minutes_Button ID_InsererAvant "
        "ID_Detruireligne_Minutes ID_FindCurrentArticle ID_ReplaceByReference ID_Glossaire ID_PresMinutes "
        "ID_Statistiques ID_Somme ID_Rechercher ID_Modificationsautomatiques ID_Reparerundevisouunebase... "
        "ID_Bookmark ID_AddBookmark ID_RemoveBookmark",
    .hiddenDisabled = "ID_Format ID_Zoom ID_EditArrayCalc ID_Iteration",
    .hiddenEnabled = "ID_Remplissage ID_AlignLeft ID_AlignRight ID_Center ID_Fusionneretcentrer ID_Couleurdecaracteres "
                     "ID_SpecMsWord",
    .hidden =
        "ID_FormulesSpecifiques ID_SpecialColumnsMnu ID_ContextSpecialColumnsMnu ID_ColWidthGP ID_SetDefaultWidths "
        "ID_DisplayWhat ID_ColorInNoms ID_ExportArrays ID_Transfer2Detail ID_Interligne ID_Protectiondescellules... "
        "ID_EditionNOM ID_Fichier ID_Fichierenvironnement ID_Organisation ID_EditionBDR ID_Editionenvironnement "
        "ID_DonneesMDI ID_Donnees ID_DataNoms ID_OutilsMDI ID_Apercuavantimpression ID_Allera ID_SelectTheTree "
        "ID_Colonnesadonneesspecifiques ID_EffacerTout ID_Impressiondestitres ID_Miseenpage ID_PopUpEditArborescence "
        "ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpSpecial ID_PopUpEditEnvironnement ID_PopUpEditMinutes "
        "ID_TakeEnvirIntoAccount ID_Zoned'impression ID_Font ID_Size ID_Currency ID_Percent ID_Virgule ID_Date "
        "ID_Bordure ID_SpreadsheetGrid ID_FindReplace ID_Nouveauposte ID_Nouveausous-poste ID_Detruireposte "
        "ID_Couperunposteouunebranche ID_Copierunposteouunebranche ID_Collerunposteouunebranche ID_Force ID_Variante "
        "ID_GroupedStatus ID_Chart ID_InsertCheckBox ID_InsertListBox ID_MailMsWord ID_KeyOne ID_KeyTwo "
        "ID_Simulation ID_Partage ID_ModeLigne ID_Sortiefichier ID_Reporterlesvaleurs ID_RefreshNOM "
        "ID_Exportverssystemedecommande",
    .enabled =
        "ID_Alignement ID_Police ID_FormatNombre ID_Largeurdecolonne ID_HauteurEnviron ID_ExportSchemelect "
        "ID_ImportSchemelect ID_ExportSeeExpert ID_AccessData ID_Gestionnairedeposte ID_Bordereau ID_Reorganiser "
        "ID_Nomenclatures ID_Feuilled'environnement ID_Fermerdevis",
    .disabled = "ID_LinkThisTask ID_RemoveLink ID_DisplayLinks ID_RenumAllTasks ID_ImportSeeExpert ID_Minutes "
                "ID_Collerunnom... ID_WriteVar ID_InsertPageBreak ID_RemovePageBreak ID_Coefficientsbordereau "
                "ID_Definirunnom",
};

// This view shares ID_FichierMinutes with M but pairs it with ID_EditionNOM and ID_DataNoms, which
// the other six views hide. ID_Calcul and ID_Detruire are hidden yet enabled: visibility and
// availability are separate properties, and hiddenEnabled settles both at once. ID_ModeLigne,
// ID_GroupedStatus and ID_TakeEnvirIntoAccount are missing from the lists on purpose of the rows:
// RowsN decides them from the settings, so naming them here as well would give two sources for one
// state.
const ToolLists ViewN{
    .shownEnabled =
        "ID_CallOffContracts ID_EditionNOM ID_FichierMinutes ID_DataNoms ID_Ecran ID_Help ID_SpecMsWord ID_KeyOne "
        "ID_KeyTwo ID_DocumentMsWord ID_Copy ID_ButtonCopy ID_Document ID_FindCurrentArticle ID_Imprimer ID_Paste "
        "ID_ButtonPaste ID_WorksheetMsExcel ID_Rechercher ID_Exportverssystemedecommande",
    .shownDisabled = "ID_Construireunebasemarche",
    .shown = "ID_Macro ID_ContextD ID_Trismultiples ID_ColorInNoms ID_DisplayWhat ID_Gestiondesdevis... ID_Options "
             "ID_SelectTheTree ID_Configurerl'imprimante ID_PresMinutes ID_RefreshNOM ID_Reporterlesvaleurs "
             "ID_Modificationsautomatiques ID_Reparerundevisouunebase...",
    .hiddenDisabled =
        "ID_Format ID_Zoom ID_Cut ID_Effacer ID_Generateuretats ID_Inserer ID_Mode ID_Reindexerledevis ID_Iteration",
    .hiddenEnabled = "ID_Calcul ID_MarquageauStabilo ID_TextSpreadFunctions ID_Detruire",
    .hidden =
        "ID_ExportArrays ID_HideNonQtyRows ID_HiddenRows ID_ColWidthGP ID_SetDefaultWidths ID_IncrementGroup "
        "ID_DecrementGroup ID_BoutonSituationSuivante ID_FormulesSpecifiques ID_SpecialColumnsMnu "
        "ID_ContextSpecialColumnsMnu ID_Hat ID_Transfer2Detail ID_Interligne ID_Protectiondescellules... ID_Fichier "
        "ID_Fichierenvironnement ID_Organisation ID_EditionBDR ID_EditionMinutes ID_Editionenvironnement "
        "ID_DonneesMDI ID_Donnees ID_Donneesminutes ID_Outils ID_OutilsMDI ID_Masquerledetaildesgroupes ID_Allera "
        "ID_SPKinds ID_WFKinds ID_Currencies ID_Chargerparametres ID_Apercuavantimpression ID_Annuler "
        "ID_Colonnesadonneesspecifiques ID_EffacerTout ID_Fonctionsdesuivi ID_ExportsSuivi ID_Reach100 "
        "ID_Figerlesvolets ID_ReplaceByReference ID_Impressiondestitres ID_Libererlesvolets ID_Miseenpage "
        "ID_PopUpEditArborescence ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpSpecial "
        "ID_PopUpEditEnvironnement ID_PopUpEditMinutes ID_Rechercherdesanomalies ID_Reportersurtoutledevis "
        "ID_Zoned'impression ID_Font ID_Size ID_Bold ID_Italic ID_Underline ID_AlignLeft ID_Center ID_AlignRight "
        "ID_Fusionneretcentrer ID_Currency ID_Percent ID_Virgule ID_Date ID_Bordure ID_SpreadsheetGrid "
        "ID_FindReplace ID_Remplissage ID_Couleurdecaracteres ID_Nouveauposte ID_Nouveausous-poste ID_Detruireposte "
        "ID_Couperunposteouunebranche ID_Copierunposteouunebranche ID_Collerunposteouunebranche ID_Total_Unite "
        "ID_Force ID_Variante ID_Inserer_minutes_Button ID_InsererAvant ID_Detruireligne_Minutes ID_Glossaire "
        "ID_PremiereLigne ID_Statistiques ID_Somme ID_Chart ID_InsertCheckBox ID_InsertListBox ID_MailMsWord "
        "ID_EditRowText ID_CreateRowText ID_KillRowText ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray "
        "ID_Simulation ID_Partage ID_Sortiefichier ID_CopyCell ID_PasteCell ID_Bookmark ID_AddBookmark "
        "ID_RemoveBookmark",
    .enabled = "ID_AccessData ID_ExportSchemelect ID_ExportSeeExpert ID_RefreshMsWord ID_KillMsWord ID_OpenAndFillWord "
               "ID_Gestionnairedeposte ID_Bordereau ID_Minutes ID_Reorganiser ID_Feuilled'environnement ID_Fermerdevis "
               "ID_Nouveaudevis ID_Open",
    .disabled = "ID_LinkThisTask ID_RemoveLink ID_DisplayLinks ID_RenumAllTasks ID_ImportSchemelect ID_ImportSeeExpert "
                "ID_Nomenclatures ID_Collerunnom... ID_WriteVar ID_InsertPageBreak ID_RemovePageBreak "
                "ID_Coefficientsbordereau ID_Definirunnom",
};

// There is no hiddenDisabled list here, so that member keeps its default. ID_Iteration and
// ID_Mode, which the other views disable by list, depend on the open sheet and on the mode lock
// here and so have rows in RowsE. The same holds for ID_Bordure, ID_SpreadsheetGrid and
// ID_FindReplace. Members that are named must keep the order in which ToolLists declares them, as
// C++ requires of designated initialisers; one may be left out, but two may not be swapped.
const ToolLists ViewE{
    .shownEnabled =
        "ID_Remplissage ID_Largeurdecolonne ID_Hauteurenviron ID_Bold ID_Italic ID_Underline ID_AlignLeft "
        "ID_AlignRight ID_Center ID_Fusionneretcentrer ID_Couleurdecaracteres ID_CallOffContracts ID_Calcul ID_Zoom "
        "ID_SpecMsWord ID_Copy ID_ButtonCopy ID_Cut ID_DocumentMsWord ID_ButtonPaste ID_Paste ID_Effacer "
        "ID_Fonctionsdesuivi ID_Generateuretats ID_Imprimer ID_Reindexerledevis ID_WorksheetMsExcel",
    .shownDisabled = "ID_Construireunebasemarche ID_Annuler",
    .shown =
        "ID_Macro ID_Trismultiples ID_Gestiondesdevis... ID_Editionenvironnement ID_ImportEnviron "
        "ID_Chargerfeuillecomplete ID_Fichierenvironnement ID_Format ID_Donnees ID_Options ID_Outils ID_Ecran "
        "ID_Help ID_SPKinds ID_WFKinds ID_Currencies ID_Chargerparametres ID_Apercuavantimpression "
        "ID_Configurerl'imprimante ID_Document ID_ExportsSuivi ID_Inserer ID_Detruire ID_EffacerTout ID_Miseenpage "
        "ID_Zoned'impression ID_Font ID_Size ID_Currency ID_Percent ID_Virgule ID_Date ID_Somme ID_Chart "
        "ID_InsertCheckBox ID_InsertListBox ID_Rechercher ID_Modificationsautomatiques ID_Reparerundevisouunebase...",
    .hiddenEnabled = "ID_MarquageauStabilo ID_TextSpreadFunctions",
    .hidden =
        "ID_IncrementGroup ID_DecrementGroup ID_FormulesSpecifiques ID_SpecialColumnsMnu ID_ContextSpecialColumnsMnu "
        "ID_ColWidthGP ID_SetDefaultWidths ID_ColorInNoms ID_ContextLabel ID_ContextD ID_ExportArrays "
        "ID_HideNonQtyRows ID_HiddenRows ID_Catalog ID_DisplayWhat ID_Transfer2Detail ID_Interligne ID_EditionNOM "
        "ID_Fichier ID_FichierMinutes ID_Organisation ID_EditionBDR ID_EditionMinutes ID_DonneesMDI "
        "ID_Donneesminutes ID_DataNoms ID_OutilsMDI ID_Masquerledetaildesgroupes ID_Allera ID_SelectTheTree "
        "ID_Afficherlagrille ID_Colonnesadonneesspecifiques ID_Reach100 ID_Figerlesvolets "
        "ID_FindCurrentArticle ID_ReplaceByReference ID_Impressiondestitres ID_Libererlesvolets "
        "ID_PopUpEditArborescence ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpSpecial "
        "ID_PopUpEditEnvironnement ID_PopUpEditMinutes ID_Rechercherdesanomalies ID_TakeEnvirIntoAccount "
        "ID_Nouveauposte ID_Nouveausous-poste ID_Detruireposte ID_Couperunposteouunebranche "
        "ID_Copierunposteouunebranche ID_Collerunposteouunebranche ID_Total_Unite ID_Force ID_Variante "
        "ID_Inserer_minutes_Button ID_InsererAvant ID_Detruireligne_Minutes ID_Glossaire ID_GroupedStatus "
        "ID_PresMinutes ID_Reporterlesvaleurs ID_RefreshNOM ID_Statistiques ID_EditRowText ID_CreateRowText "
        "ID_KillRowText ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray ID_MailMsWord ID_KeyOne ID_KeyTwo "
        "ID_Simulation ID_Partage ID_ModeLigne ID_Sortiefichier ID_Appliquerdespolices ID_Policesdespostes "
        "ID_Alignementdespostes ID_Ligne ID_Hauteur... ID_Exportverssystemedecommande ID_CopyCell ID_PasteCell "
        "ID_Bookmark ID_AddBookmark ID_RemoveBookmark",
    .enabled = "ID_Alignement ID_Police ID_FormatNombre ID_AccessData ID_Gestionnairedeposte ID_Bordereau ID_Minutes "
               "ID_Reorganiser ID_Nomenclatures ID_Fermerdevis",
    .disabled =
        "ID_LinkThisTask ID_RemoveLink ID_DisplayLinks ID_RenumAllTasks ID_ExportSchemelect ID_ImportSchemelect "
        "ID_ExportSeeExpert ID_ImportSeeExpert ID_Feuilled'environnement ID_Coefficientsbordereau",
};

// The conditions of the rows.
bool ProgressFlag(const ToolContext& c)
{
    // Like the conditions after it, this reads only the context it is handed and changes nothing.
    // The rows store the function's address, so the tables can be constant while the answer is
    // worked out from the current estimate at each call.
    return c.estimate.DoNotRecordToManagement;
}
// Backs ID_RecordManage in the six row tables. The flag comes from the context itself and not from
// the estimate, unlike ProgressFlag.
bool ManualManagementRecord(const ToolContext& c)
{
    return c.manualManagementRecord;
}
bool ProgressStatement(const ToolContext& c)
{
    // One flag drives two opposite groups. In RowsA, RowsB, RowsM and RowsE a true value enables
    // ID_TrackToTrack and ID_TransformEstimate and disables ID_TransformTracking, ID_FrozenArea
    // and ID_SAVE_AS; a false value does the reverse. The two groups are thus never enabled
    // together by these rows.
    return c.estimate.ThisEstimateIsASituation;
}
bool HatMinute(const ToolContext& c)
{
    // The parentheses are needed because != binds tighter than &. Without them the mask would be
    // compared with 0 first and the wrong bit of the word tested. Other bits do not matter: for a
    // mask of 4, a word of 6 gives 4 and so true, a word of 3 gives 0 and so false.
    return (c.estimate.FourthEnvirWord & HatMinuteBit) != 0;
}
bool BordereauCoefficients(const ToolContext& c)
{
    // This mask belongs to EnvirWord, while HatMinuteBit belongs to FourthEnvirWord. Nothing in
    // the types ties a mask to its word, so change the two together.
    return (c.estimate.EnvirWord & BordereauCoefficientsBit) != 0;
}
bool Writable(const ToolContext& c)
{
    // Inverted here so that the ID_Save rows can use F::IfTrue like their neighbours: a read-only
    // context gives false and the tool is disabled.
    return !c.readOnly;
}
// Decides ID_Catalog in M and N only; the other five views hide that tool by list, whatever this
// returns.
bool OwnWebSite(const ToolContext& c)
{
    return c.ownWebSite;
}
bool MainSheetGrid(const ToolContext& c)
{
    // Shared by A and B, whose grid state comes from the context. M and N ask the estimate
    // instead, through MinuteGrid and NomenclatureGrid, though the tool is the same in all four.
    return c.mainSheetGrid;
}
// Used by RowsB for a pair of tools of which one fits at a time: when true, ID_Libererlesvolets is
// offered, otherwise ID_Figerlesvolets.
bool MainSheetFrozen(const ToolContext& c)
{
    return c.mainSheetFrozen;
}
bool RowHeightsByHand(const ToolContext& c)
{
    // Three rows of RowsB hang on this flag. When it is true, ID_Hauteur... is enabled and
    // ID_Ajustementautomatique offered while ID_Ajustementmanuel goes; when false, the height tool
    // is disabled and the other two change places.
    return c.estimate.SetRowManual;
}
bool MinuteGroupStructure(const ToolContext& c)
{
    // Any value from 1 up counts, so 1 and 3 both show ID_IncrementGroup and ID_DecrementGroup,
    // and 0 hides them. Only M has this row; the other views hide both tools by list.
    return c.estimate.Minute.SHAREDColGroupStructure >= 1;
}
bool NonQuantityRowsHidden(const ToolContext& c)
{
    // Feeds two rows of RowsM: it marks ID_HideNonQtyRows, which stays shown, and it makes
    // ID_HiddenRows visible only while the setting is on.
    return c.estimate.Minute.HideNonQtyRows;
}
bool MinuteGrid(const ToolContext& c)
{
    // The flag sits directly in the estimate and not in its Minute part, where most of the
    // neighbouring settings of this view are found.
    return c.estimate.ShowMinGrid;
}
bool MinuteFrozen(const ToolContext& c)
{
    // The frozen state is derived from a column number instead of a flag of its own: 0 means not
    // frozen, so ID_Figerlesvolets is shown, and 2 means frozen, so ID_Libererlesvolets is shown
    // in its place.
    return c.estimate.Minute.FreezedCol > 0;
}
bool FullBordereauLine(const ToolContext& c)
{
    // Read by M and E alike. In RowsE the tool's first follow is F::Cleared, so there the setting
    // reaches only its third follow.
    return c.estimate.Minute.DisplayFullBord;
}
bool KindColumnsShown(const ToolContext& c)
{
    // Works as a lock: its rows use F::IfFalse, so a true value disables ID_Recopierverslebas and
    // ID_Reportersurtoutledevis in M and E.
    return c.estimate.Minute.ThereAreRowInColsShown;
}
bool RowsShownGrouped(const ToolContext& c)
{
    // Only mirrored on ID_Masquerledetaildesgroupes in RowsM, whose visibility is fixed by F::Set
    // and whose availability is left alone.
    return c.estimate.TheRowsAreShownGrouped;
}
bool NomenclatureGrid(const ToolContext& c)
{
    return c.estimate.Nomenclature.NomShowGrid;
}
bool NomenclatureTakesEnvironment(const ToolContext& c)
{
    // The setting alone is not enough: HatMinute must hold too. RowsN shows
    // ID_TakeEnvirIntoAccount by HatMinute and marks it by this condition, so the tool cannot be
    // marked while it is hidden. With the setting on and the bit clear, the result is false. That
    // tool needs two rows because a row holds a single condition.
    return c.estimate.Nomenclature.NomTakeEnvirIntoAccount && HatMinute(c);
}
bool NomenclatureRowMode(const ToolContext& c)
{
    // Marks ID_ModeLigne and at the same time disables ID_GroupedStatus, whose row uses
    // F::IfFalse; both tools stay visible either way.
    return c.estimate.Nomenclature.NomRowMode;
}
bool CoefficientsToFreeze(const ToolContext& c)
{
    // Both parts are required: PVMode 2 with CoeffsAreAutoSet off gives false, as does any other
    // mode with it on. RowsE then hides ID_FreezeCalculatedCoefficients.
    return c.estimate.PVMode == 2 && c.estimate.CoeffsAreAutoSet;
}
bool ModeChangeLocked(const ToolContext& c)
{
    // Named for the lock, so the ID_Mode row in RowsE has to use F::IfFalse: locked disables the
    // tool, which stays shown.
    return c.estimate.ModeChangeIsLocked;
}
// Sheets 1, 2 and 20 to 37 of the environment workbook.
bool ProtectableEnvironSheet(const ToolContext& c)
{
    // Adapts the sheet test to the signature that the rows need. Going through the shared function
    // keeps the range in one place for the rows and for callers that have only a sheet number.
    return IsProtectableEnvironSheet(c.environSheet);
}

using F = Follow;
// Given as the last value in the ID_Afficherlagrille rows of A, B, M and N, whichever condition
// stands behind them. The other rows leave that member at its default.
constexpr int GridShownCaption = 887;

// A row gives one or more tools, the condition, then what follows it by position: visibility
// first, availability second, and a third place for tools that mirror an on/off setting.
// F::Untouched skips a place, and places left off at the end keep their defaults. So ID_Situation
// needs only one follow, while ID_RemoveFlagProgress must write F::Untouched first to reach the
// second. ID_Reach100 is not named beside ID_Situation here, nor in N and E, since those views
// hide it by list.
const ConditionalRow RowsT[] = {
    {"ID_RemoveFlagProgress", &ProgressFlag, F::Untouched, F::IfTrue},
    {"ID_RecordManage", &ManualManagementRecord, F::IfTrue},
    {"ID_Situation", &ProgressStatement, F::IfTrue},
};

// ID_Hat follows HatMinute in both places, so it is visible and enabled together or neither. The
// ID_Afficherlagrille row leaves visibility alone because ViewA already lists the tool as shown.
// The tools in one row share every follow; one that must behave differently needs a row of its
// own, as ID_Situation and ID_TrackToTrack have although they test the same condition.
const ConditionalRow RowsA[] = {
    {"ID_RemoveFlagProgress", &ProgressFlag, F::Untouched, F::IfTrue},
    {"ID_RecordManage", &ManualManagementRecord, F::IfTrue},
    {"ID_Situation ID_Reach100", &ProgressStatement, F::IfTrue},
    {"ID_TrackToTrack ID_TransformEstimate", &ProgressStatement, F::Untouched, F::IfTrue},
    {"ID_TransformTracking ID_FrozenArea ID_SAVE_AS", &ProgressStatement, F::Untouched, F::IfFalse},
    {"ID_Hat", &HatMinute, F::IfTrue, F::IfTrue},
    {"ID_Coefficientsbordereau", &BordereauCoefficients, F::Untouched, F::IfTrue},
    {"ID_Save", &Writable, F::Untouched, F::IfTrue},
    {"ID_Afficherlagrille", &MainSheetGrid, F::Untouched, F::Untouched, F::IfTrue, GridShownCaption},
};

// The row-height and freeze tools come in pairs on one condition with opposite follows, so at most
// one of each pair is offered. Their UnlessUserHid follows also take the user's own hidden tools
// into account, which the plain F::IfTrue and F::IfFalse used for the same freeze tools in RowsM
// do not. For example, with the sheet frozen, ID_Figerlesvolets goes and ID_Libererlesvolets comes
// back, unless the user has hidden it.
const ConditionalRow RowsB[] = {
    {"ID_Save", &Writable, F::Untouched, F::IfTrue},
    {"ID_SAVE_AS ID_TransformTracking ID_FrozenArea", &ProgressStatement, F::Untouched, F::IfFalse},
    {"ID_TrackToTrack ID_TransformEstimate", &ProgressStatement, F::Untouched, F::IfTrue},
    {"ID_Situation ID_Reach100", &ProgressStatement, F::IfTrue},
    {"ID_RemoveFlagProgress", &ProgressFlag, F::Untouched, F::IfTrue},
    {"ID_RecordManage", &ManualManagementRecord, F::IfTrue},
    {"ID_Hat", &HatMinute, F::IfTrue, F::IfTrue},
    {"ID_Coefficientsbordereau", &BordereauCoefficients, F::Untouched, F::IfTrue},
    {"ID_Afficherlagrille", &MainSheetGrid, F::Set, F::Untouched, F::IfTrue, GridShownCaption},
    {"ID_Hauteur...", &RowHeightsByHand, F::Set, F::IfTrue},
    {"ID_Ajustementmanuel", &RowHeightsByHand, F::IfFalseUnlessUserHid},
    {"ID_Ajustementautomatique", &RowHeightsByHand, F::IfTrueUnlessUserHid},
    {"ID_Figerlesvolets", &MainSheetFrozen, F::IfFalseUnlessUserHid},
    {"ID_Libererlesvolets", &MainSheetFrozen, F::IfTrueUnlessUserHid},
};

// F::Set fixes a place whatever the condition says, so ID_HideNonQtyRows, ID_PremiereLigne and
// ID_Masquerledetaildesgroupes stay visible while their third follow tracks the setting. None of
// them is in ViewM's lists, so dropping F::Set would leave their visibility as the previous view
// had it. The same care applies to ID_Reportersurtoutledevis, which is set visible here and
// cleared in RowsE.
const ConditionalRow RowsM[] = {
    {"ID_Catalog", &OwnWebSite, F::IfTrue},
    {"ID_RemoveFlagProgress", &ProgressFlag, F::Untouched, F::IfTrue},
    {"ID_IncrementGroup ID_DecrementGroup", &MinuteGroupStructure, F::IfTrue},
    {"ID_RecordManage", &ManualManagementRecord, F::IfTrue},
    {"ID_Situation ID_Reach100", &ProgressStatement, F::IfTrue},
    {"ID_TrackToTrack ID_TransformEstimate", &ProgressStatement, F::Untouched, F::IfTrue},
    {"ID_SAVE_AS ID_TransformTracking ID_FrozenArea", &ProgressStatement, F::Untouched, F::IfFalse},
    {"ID_HideNonQtyRows", &NonQuantityRowsHidden, F::Set, F::Untouched, F::IfTrue},
    {"ID_HiddenRows", &NonQuantityRowsHidden, F::IfTrue},
    {"ID_Hat", &HatMinute, F::IfTrue, F::IfTrue},
    {"ID_Save", &Writable, F::Untouched, F::IfTrue},
    {"ID_Afficherlagrille", &MinuteGrid, F::Set, F::Untouched, F::IfTrue, GridShownCaption},
    {"ID_Figerlesvolets", &MinuteFrozen, F::IfFalse},
    {"ID_Libererlesvolets", &MinuteFrozen, F::IfTrue},
    {"ID_PremiereLigne", &FullBordereauLine, F::Set, F::Untouched, F::IfTrue},
    {"ID_Recopierverslebas", &KindColumnsShown, F::Untouched, F::IfFalse},
    {"ID_Reportersurtoutledevis", &KindColumnsShown, F::Set, F::IfFalse},
    {"ID_Masquerledetaildesgroupes", &RowsShownGrouped, F::Set, F::Untouched, F::IfTrue},
};

// Corrected settings are read: the table corrects them first.
const ConditionalRow RowsN[] = {
    {"ID_RemoveFlagProgress", &ProgressFlag, F::Untouched, F::IfTrue},
    {"ID_RecordManage", &ManualManagementRecord, F::IfTrue},
    {"ID_Situation", &ProgressStatement, F::IfTrue},
    {"ID_Catalog", &OwnWebSite, F::IfTrue},
    {"ID_Save", &Writable, F::Untouched, F::IfTrue},
    {"ID_SAVE_AS", &ProgressStatement, F::Untouched, F::IfFalse},
    {"ID_Afficherlagrille", &NomenclatureGrid, F::Set, F::Untouched, F::IfTrue, GridShownCaption},
    {"ID_TakeEnvirIntoAccount", &HatMinute, F::IfTrue},
    {"ID_TakeEnvirIntoAccount", &NomenclatureTakesEnvironment, F::Untouched, F::Untouched, F::IfTrue},
    {"ID_ModeLigne", &NomenclatureRowMode, F::Set, F::Untouched, F::IfTrue},
    {"ID_GroupedStatus", &NomenclatureRowMode, F::Set, F::IfFalse},
};

// ProtectableEnvironSheet acts in two ways here. ID_SpreadsheetGrid and ID_FindReplace vanish on
// other sheets, while ID_Protectiondescellules..., ID_Iteration and ID_Bordure stay in view and
// are only disabled. On sheet 5 the first two are therefore hidden and the last three disabled; on
// sheet 20 all five are visible, and those three are enabled. As the answer depends on the sheet
// number, the rows have to be evaluated again when the sheet changes.
const ConditionalRow RowsE[] = {
    {"ID_RemoveFlagProgress", &ProgressFlag, F::Untouched, F::IfTrue},
    {"ID_RecordManage", &ManualManagementRecord, F::IfTrue},
    {"ID_Situation", &ProgressStatement, F::IfTrue},
    {"ID_Hat", &HatMinute, F::IfTrue, F::IfTrue},
    {"ID_FreezeCalculatedCoefficients", &CoefficientsToFreeze, F::IfTrue},
    {"ID_SAVE_AS ID_TransformTracking ID_FrozenArea", &ProgressStatement, F::Untouched, F::IfFalse},
    {"ID_TrackToTrack ID_TransformEstimate", &ProgressStatement, F::Untouched, F::IfTrue},
    {"ID_Save", &Writable, F::Untouched, F::IfTrue},
    {"ID_PremiereLigne", &FullBordereauLine, F::Cleared, F::Untouched, F::IfTrue},
    {"ID_Recopierverslebas", &KindColumnsShown, F::Untouched, F::IfFalse},
    {"ID_Reportersurtoutledevis", &KindColumnsShown, F::Cleared, F::IfFalse},
    {"ID_Protectiondescellules...", &ProtectableEnvironSheet, F::Set, F::IfTrue},
    {"ID_SpreadsheetGrid ID_FindReplace", &ProtectableEnvironSheet, F::IfTrue},
    {"ID_Iteration ID_Bordure", &ProtectableEnvironSheet, F::Set, F::IfTrue},
    {"ID_Mode", &ModeChangeLocked, F::Set, F::IfFalse},
};

// X has no rows, so its tools do not depend on the state of an estimate, and it names no image, so
// that member keeps its default.
const ViewTable TableX{ViewX, {}};
// List, rows and image must be those of the same letter. Every list has one type and every row
// array fits the same member, so a mixed entry such as ViewA with RowsB would compile and give the
// wrong tools.
const ViewTable TableA{ViewA, RowsA, TaskViewImage};
const ViewTable TableT{ViewT, RowsT, TreeViewImage};
const ViewTable TableB{ViewB, RowsB, BordereauViewImage};
const ViewTable TableM{ViewM, RowsM, MinuteViewImage};
const ViewTable TableN{ViewN, RowsN, NomenclatureViewImage};
const ViewTable TableE{ViewE, RowsE, EnvironmentViewImage};

} // namespace

// Both ends of the range count: 1, 2, 20 and 37 give true, while 0, 3, 19 and 38 give false. The
// ID_Protectiondescellules... row and its neighbours in RowsE rely on this through
// ProtectableEnvironSheet.
bool IsProtectableEnvironSheet(int sheet)
{
    return sheet == 1 || sheet == 2 || (sheet >= 20 && sheet <= 37);
}

// The result points to a constant table that lives as long as the program, so callers may keep the
// pointer and must not delete it. They must test it for null before use. Adding a view means a
// list, its rows if it has conditions, a table and a case here; without the case the table cannot
// be reached from outside.
const ViewTable* ViewTableOf(QChar letter)
{
    // The match is on the exact UTF-16 code, so 'B' finds TableB but 'b' falls to the default.
    switch (letter.unicode()) {
    case 'X': return &TableX;
    case 'A': return &TableA;
    case 'T': return &TableT;
    case 'B': return &TableB;
    case 'M': return &TableM;
    case 'N': return &TableN;
    case 'E': return &TableE;
    // Null marks an unknown letter and differs from X, which has a table, though one without rows.
    default: return nullptr;
    }
}

} // namespace toolbars
