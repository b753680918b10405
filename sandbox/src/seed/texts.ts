/** French texts of the demo feed, by category; each template fills in its item's context. */
export interface ItemContext {
  sender: string;      // who wrote or called
  unit: string;        // "Bât. A – Apt 12"
  building: string;    // "Résidence Les Tilleuls"
  amount: string;      // "1 240 €"
  day: string;         // "mardi 14 mai"
  company: string;     // a supplier
  agent: string;       // the signed-in side's signature
}

export interface ItemText { title: string; summary: string; draft?: string; body: string }

type Template = (c: ItemContext) => ItemText;

const sign = (c: ItemContext) => `\n\nBien cordialement,\n${c.agent}`;

export const templates: Record<string, Template[]> = {
  EMAIL: [
    (c) => ({
      title: `Fuite sous l’évier – ${c.unit}`,
      summary: `${c.sender} signale une fuite sous l’évier de la cuisine et demande l’intervention d’un plombier.`,
      draft: `Bonjour,\n\nMerci pour votre signalement. Nous mandatons un plombier qui vous contactera sous 48 heures pour convenir d’un rendez-vous. En attendant, pensez à fermer le robinet d’arrivée d’eau sous l’évier.${sign(c)}`,
      body: `Bonjour,\n\nDepuis ce matin j’ai une fuite sous l’évier de la cuisine (${c.unit}, ${c.building}). J’ai mis une bassine mais ça continue de goutter.\nPouvez-vous envoyer quelqu’un rapidement ?\n\nMerci,\n${c.sender}`,
    }),
    (c) => ({
      title: `Demande d’attestation de loyer`,
      summary: `${c.sender} demande une attestation de paiement des loyers pour son dossier CAF.`,
      draft: `Bonjour,\n\nVous trouverez votre attestation de loyer dans votre espace locataire d’ici demain. N’hésitez pas à revenir vers nous si la CAF demande d’autres pièces.${sign(c)}`,
      body: `Bonjour,\n\nPourriez-vous m’envoyer une attestation de paiement de loyer pour les six derniers mois ? La CAF me la réclame pour mettre à jour mon dossier.\n\nCordialement,\n${c.sender}\n${c.unit} – ${c.building}`,
    }),
    (c) => ({
      title: `Préavis de départ – ${c.unit}`,
      summary: `${c.sender} donne son préavis de départ et propose un état des lieux de sortie le ${c.day}.`,
      draft: `Bonjour,\n\nNous accusons réception de votre préavis. Nous vous proposons l’état des lieux de sortie le ${c.day} à 10 h ; merci de nous confirmer ce créneau.${sign(c)}`,
      body: `Madame, Monsieur,\n\nPar la présente, je vous informe de mon intention de quitter le logement situé ${c.unit}, ${c.building}. Le préavis court à compter de la réception de ce courriel. Je serais disponible pour l’état des lieux le ${c.day}.\n\nVeuillez agréer mes salutations distinguées.\n${c.sender}`,
    }),
    (c) => ({
      title: `Bruit de voisinage la nuit`,
      summary: `${c.sender} se plaint de nuisances sonores répétées après 23 h dans la ${c.building}.`,
      draft: `Bonjour,\n\nNous sommes désolés pour ces désagréments. Nous adressons un rappel au règlement intérieur aux occupants concernés et restons attentifs à la suite.${sign(c)}`,
      body: `Bonjour,\n\nCela fait trois nuits que des voisins font du bruit bien après 23 h (musique, déplacements de meubles). Je travaille tôt le matin, la situation devient difficile.\n\n${c.sender}`,
    }),
  ],
  CALL: [
    (c) => ({
      title: `Appel : radiateur en panne`,
      summary: `Appel de ${c.sender} : le radiateur de la chambre ne chauffe plus depuis deux jours.`,
      draft: `Bonjour,\n\nSuite à votre appel, un chauffagiste passera le ${c.day} entre 8 h et 12 h pour vérifier votre radiateur.${sign(c)}`,
      body: `Message vocal transcrit :\n« Bonjour, c’est ${c.sender}, ${c.unit}. Le radiateur de la chambre ne chauffe plus depuis deux jours, les autres marchent. Merci de me rappeler. »`,
    }),
    (c) => ({
      title: `Appel : question sur la régularisation des charges`,
      summary: `${c.sender} ne comprend pas le montant de sa régularisation de charges (${c.amount}).`,
      draft: `Bonjour,\n\nLa régularisation de ${c.amount} correspond à l’écart entre vos provisions et les dépenses réelles de l’année (eau et chauffage collectif). Le détail des postes est joint à votre avis d’échéance.${sign(c)}`,
      body: `Message vocal transcrit :\n« Oui bonjour, ${c.sender} à l’appareil. J’ai reçu une régularisation de charges de ${c.amount}, je ne comprends pas d’où ça vient. Pouvez-vous m’expliquer ? »`,
    }),
    (c) => ({
      title: `Appel : badge d’accès perdu`,
      summary: `${c.sender} a perdu son badge d’accès au parking et demande un remplacement.`,
      body: `Message vocal transcrit :\n« Bonjour, j’ai perdu mon badge du parking de la ${c.building}. Comment puis-je en obtenir un nouveau ? Merci. »`,
    }),
  ],
  INCIDENT: [
    (c) => ({
      title: `Dégât des eaux – ${c.building}`,
      summary: `Infiltration d’eau signalée au plafond de ${c.unit} ; l’appartement du dessus est probablement en cause.`,
      draft: `Bonjour,\n\nNous prévenons l’occupant du dessus et déclarons le sinistre à l’assurance de l’immeuble. Pouvez-vous nous envoyer des photos des dégâts ?${sign(c)}`,
      body: `Signalement via le portail :\nUne tache d’humidité s’agrandit au plafond de la salle de bain (${c.unit}). De l’eau coule par moments le long du mur.`,
    }),
    (c) => ({
      title: `Ascenseur bloqué – ${c.building}`,
      summary: `L’ascenseur de la ${c.building} est à l’arrêt ; une personne à mobilité réduite est concernée.`,
      draft: `Bonjour,\n\nLe prestataire ${c.company} est prévenu et intervient dans la journée. Nous vous tiendrons informé de la remise en service.${sign(c)}`,
      body: `Signalement :\nL’ascenseur est bloqué au 3e étage depuis ce matin, le voyant d’alarme clignote. Une résidente en fauteuil ne peut plus sortir.`,
    }),
    (c) => ({
      title: `Porte du hall forcée`,
      summary: `La porte d’entrée de la ${c.building} ne ferme plus après une tentative d’effraction.`,
      body: `Signalement :\nLa serrure de la porte du hall a été forcée cette nuit, la porte ne se verrouille plus. Plusieurs résidents s’inquiètent.`,
    }),
  ],
  INVOICE: [
    (c) => ({
      title: `Facture ${c.company} – ${c.amount}`,
      summary: `Facture de ${c.company} d’un montant de ${c.amount} pour l’intervention à la ${c.building}.`,
      body: `Veuillez trouver ci-joint notre facture n° F-${c.amount.replace(/\D/g, "")} relative à l’intervention réalisée à la ${c.building}.\nMontant TTC : ${c.amount}. Règlement à 30 jours.\n\n${c.company}`,
    }),
    (c) => ({
      title: `Facture d’énergie des parties communes`,
      summary: `Facture d’électricité des parties communes de la ${c.building} : ${c.amount}, prélèvement prévu le ${c.day}.`,
      body: `Votre facture d’électricité pour les parties communes de la ${c.building} est disponible.\nMontant : ${c.amount}\nDate de prélèvement : ${c.day}`,
    }),
  ],
  CONTRACT: [
    (c) => ({
      title: `Bail signé – ${c.unit}`,
      summary: `Le bail de ${c.sender} pour ${c.unit} est revenu signé électroniquement.`,
      body: `Le document « Bail d’habitation – ${c.unit} » a été signé par toutes les parties.\nSignataire locataire : ${c.sender}.`,
    }),
    (c) => ({
      title: `Renouvellement du contrat d’entretien`,
      summary: `${c.company} propose de renouveler le contrat d’entretien de la ${c.building} pour un an.`,
      draft: `Bonjour,\n\nNous avons bien reçu votre proposition de renouvellement. Nous la soumettons au conseil syndical et revenons vers vous avant l’échéance.${sign(c)}`,
      body: `Madame, Monsieur,\n\nLe contrat d’entretien de la ${c.building} arrive à échéance. Nous vous proposons sa reconduction aux mêmes conditions, soit ${c.amount} HT par an.\n\n${c.company}`,
    }),
  ],
  QUOTE: [
    (c) => ({
      title: `Devis réfection de toiture – ${c.amount}`,
      summary: `Devis de ${c.company} pour la réfection partielle de la toiture de la ${c.building} : ${c.amount}.`,
      draft: `Bonjour,\n\nMerci pour votre devis. Pouvez-vous nous préciser le délai d’intervention et la durée de la garantie décennale ?${sign(c)}`,
      body: `Suite à notre visite, veuillez trouver notre devis pour la réfection partielle de la couverture (remplacement de 40 m² de tuiles et des solins).\nMontant TTC : ${c.amount}. Validité : 3 mois.\n\n${c.company}`,
    }),
    (c) => ({
      title: `Devis remplacement de chaudière`,
      summary: `${c.company} chiffre le remplacement de la chaudière de ${c.unit} à ${c.amount}.`,
      body: `Devis : dépose de l’ancienne chaudière, fourniture et pose d’une chaudière à condensation, mise en service.\nTotal TTC : ${c.amount}.`,
    }),
  ],
  VISIT: [
    (c) => ({
      title: `Demande de visite – ${c.unit}`,
      summary: `${c.sender} souhaite visiter ${c.unit} le ${c.day} en fin de journée.`,
      draft: `Bonjour,\n\nNous pouvons vous faire visiter le logement le ${c.day} à 18 h. Merci de vous munir d’une pièce d’identité.${sign(c)}`,
      body: `Bonjour,\n\nL’annonce pour ${c.unit} (${c.building}) m’intéresse. Serait-il possible de visiter le ${c.day} après 17 h ?\n\n${c.sender}`,
    }),
    (c) => ({
      title: `Visite technique annuelle`,
      summary: `${c.company} propose le ${c.day} pour la visite annuelle des équipements de la ${c.building}.`,
      body: `Nous vous proposons de réaliser la visite annuelle des équipements le ${c.day}. Merci d’en informer les occupants.\n\n${c.company}`,
    }),
  ],
  AG: [
    (c) => ({
      title: `Convocation à l’assemblée générale – ${c.building}`,
      summary: `L’assemblée générale ordinaire de la ${c.building} est convoquée le ${c.day} à 18 h 30.`,
      body: `Les copropriétaires de la ${c.building} sont convoqués en assemblée générale ordinaire le ${c.day} à 18 h 30.\nOrdre du jour : approbation des comptes, budget prévisionnel, travaux de ravalement.`,
    }),
    (c) => ({
      title: `Procès-verbal d’assemblée générale à diffuser`,
      summary: `Le procès-verbal de l’AG de la ${c.building} est prêt et doit être notifié sous un mois.`,
      body: `Le procès-verbal de l’assemblée générale de la ${c.building} a été signé par le président de séance. Il doit être notifié aux copropriétaires opposants et défaillants.`,
    }),
  ],
  DOCUMENT: [
    (c) => ({
      title: `Attestation d’assurance habitation – ${c.sender}`,
      summary: `${c.sender} a déposé son attestation d’assurance habitation pour l’année en cours.`,
      body: `Document déposé sur le portail : attestation d’assurance multirisque habitation de ${c.sender} pour ${c.unit}.`,
    }),
    (c) => ({
      title: `Diagnostic de performance énergétique`,
      summary: `Le DPE de ${c.unit} a été reçu : classe D, valable dix ans.`,
      body: `Le diagnostiqueur a transmis le DPE de ${c.unit} (${c.building}). Étiquette énergie : D ; étiquette climat : C.`,
    }),
  ],
  INFO: [
    (c) => ({
      title: `Coupure d’eau programmée`,
      summary: `Coupure d’eau à la ${c.building} le ${c.day} de 9 h à 12 h pour travaux sur le réseau.`,
      body: `Le service des eaux informe d’une coupure générale le ${c.day} de 9 h à 12 h à la ${c.building}. Un affichage dans le hall est à prévoir.`,
    }),
    (c) => ({
      title: `Indice de référence des loyers publié`,
      summary: `Le nouvel IRL est publié ; les baux de la ${c.building} peuvent être révisés à leur date anniversaire.`,
      body: `L’INSEE a publié l’indice de référence des loyers du trimestre. Les révisions annuelles s’appliquent à la date anniversaire de chaque bail.`,
    }),
  ],
};

export const categories = Object.keys(templates);

export const eventTypeOf: Record<string, string> = {
  EMAIL: "EMAIL_RECEIVED", CALL: "CALL_RECEIVED", INCIDENT: "INCIDENT_REPORTED", INVOICE: "INVOICE_RECEIVED",
  CONTRACT: "CONTRACT_RECEIVED", QUOTE: "QUOTE_RECEIVED", VISIT: "VISIT_REQUESTED", AG: "AG_CONVENED",
  DOCUMENT: "DOCUMENT_RECEIVED", INFO: "INFO_RECEIVED",
};
