<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- German for the texts of the Fit and Tools menus, the model's rows and the canvas's
     accessible names, translated ahead of their merge: after it,
     scripts/update-translations with its option fill and this file takes them into
     pca_demo_de.ts; this file then goes. -->
<TS version="2.1" language="de">
<context>
    <name>Canvas_accessibility</name>
    <message>
        <source>1 point</source>
        <translation>1 Punkt</translation>
    </message>
    <message>
        <source>%1 points</source>
        <translation>%1 Punkte</translation>
    </message>
    <message>
        <source>%1, %2 of them left out of the fit</source>
        <translation>%1, davon %2 nicht im Fit</translation>
    </message>
    <message>
        <source>no fitted line</source>
        <translation>keine Ausgleichsgerade</translation>
    </message>
    <message>
        <source>no fitted line: the points are all at one place</source>
        <translation>keine Ausgleichsgerade: Alle Punkte liegen an einer Stelle</translation>
    </message>
    <message>
        <source>fitted line at %1°</source>
        <translation>Ausgleichsgerade bei %1°</translation>
    </message>
    <message>
        <source>%1, no preferred direction</source>
        <translation>%1, keine Vorzugsrichtung</translation>
    </message>
    <message>
        <source>Canvas: no points</source>
        <translation>Zeichenfläche: keine Punkte</translation>
    </message>
    <message>
        <source>Canvas: %1, %2</source>
        <translation>Zeichenfläche: %1, %2</translation>
    </message>
</context>
<context>
    <name>Fit_menu</name>
    <message>
        <source>Or&amp;thogonal</source>
        <translation>&amp;Orthogonal</translation>
    </message>
    <message>
        <source>&amp;Deming</source>
        <translation>&amp;Deming</translation>
    </message>
    <message>
        <source>&amp;Scale-free (SMA)</source>
        <translation>&amp;Skalenfrei (SMA)</translation>
    </message>
    <message>
        <source>&amp;York</source>
        <translation>&amp;York</translation>
    </message>
    <message>
        <source>&amp;Ordinary y on x</source>
        <translation>&amp;Gewöhnlich y auf x</translation>
    </message>
    <message>
        <source>Ordinary &amp;x on y</source>
        <translation>Gewöhnlich &amp;x auf y</translation>
    </message>
    <message>
        <source>&amp;Robust orthogonal</source>
        <translation>&amp;Robust orthogonal</translation>
    </message>
    <message>
        <source>F&amp;it</source>
        <translation>&amp;Fit</translation>
    </message>
    <message>
        <source>Set &amp;Lambda...</source>
        <translation>&amp;Lambda setzen...</translation>
    </message>
    <message>
        <source>Show O&amp;utliers</source>
        <translation>A&amp;usreißer zeigen</translation>
    </message>
    <message>
        <source>&amp;Exclude Outliers</source>
        <translation>Ausreißer &amp;ausschließen</translation>
    </message>
    <message>
        <source>Set Lambda</source>
        <translation>Lambda setzen</translation>
    </message>
    <message>
        <source>Deming&apos;s λ, the variance of the errors in y over that of the errors in x:</source>
        <translation>Demings λ, die Varianz der Fehler in y geteilt durch die der Fehler in x:</translation>
    </message>
    <message>
        <source>Exclude Outliers</source>
        <translation>Ausreißer ausschließen</translation>
    </message>
</context>
<context>
    <name>Fit_model_choice</name>
    <message>
        <source>Orthogonal</source>
        <translation>Orthogonal</translation>
    </message>
    <message>
        <source>Deming</source>
        <translation>Deming</translation>
    </message>
    <message>
        <source>Scale-free (SMA)</source>
        <translation>Skalenfrei (SMA)</translation>
    </message>
    <message>
        <source>York</source>
        <translation>York</translation>
    </message>
    <message>
        <source>Ordinary y on x</source>
        <translation>Gewöhnlich y auf x</translation>
    </message>
    <message>
        <source>Ordinary x on y</source>
        <translation>Gewöhnlich x auf y</translation>
    </message>
    <message>
        <source>Robust orthogonal</source>
        <translation>Robust orthogonal</translation>
    </message>
    <message>
        <source>Orthogonal fit</source>
        <translation>Orthogonaler Fit</translation>
    </message>
    <message>
        <source>Deming fit (λ = %1)</source>
        <translation>Deming-Fit (λ = %1)</translation>
    </message>
    <message>
        <source>Scale-free (SMA) fit</source>
        <translation>Skalenfreier Fit (SMA)</translation>
    </message>
    <message>
        <source>York fit</source>
        <translation>York-Fit</translation>
    </message>
    <message>
        <source>Ordinary fit of y on x</source>
        <translation>Gewöhnlicher Fit von y auf x</translation>
    </message>
    <message>
        <source>Ordinary fit of x on y</source>
        <translation>Gewöhnlicher Fit von x auf y</translation>
    </message>
    <message>
        <source>Robust orthogonal fit</source>
        <translation>Robuster orthogonaler Fit</translation>
    </message>
</context>
<context>
    <name>Fit_panel</name>
    <message>
        <source>The model the red line is fitted by</source>
        <translation>Das Modell, nach dem die rote Gerade angepasst wird</translation>
    </message>
    <message>
        <source>&amp;Model:</source>
        <translation>&amp;Modell:</translation>
    </message>
    <message>
        <source>Deming&apos;s λ: the variance of the errors in y over that of the errors in x, above 0</source>
        <translation>Demings λ: die Varianz der Fehler in y geteilt durch die der Fehler in x, größer als 0</translation>
    </message>
    <message>
        <source>Lam&amp;bda (λ):</source>
        <translation>Lam&amp;bda (λ):</translation>
    </message>
</context>
<context>
    <name>Fit_summary_model</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 (λ = %2)</source>
        <translation>%1 (λ = %2)</translation>
    </message>
    <message>
        <source>needs two points or more</source>
        <translation>braucht zwei Punkte oder mehr</translation>
    </message>
    <message>
        <source>needs three points or more</source>
        <translation>braucht drei Punkte oder mehr</translation>
    </message>
    <message>
        <source>needs sx and sy for every point</source>
        <translation>braucht sx und sy für jeden Punkt</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>outliers %1</source>
        <translation>Ausreißer %1</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Model line</source>
        <translation>Modellgerade</translation>
    </message>
    <message>
        <source>no line: %1</source>
        <translation>keine Gerade: %1</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Steigung</translation>
    </message>
    <message>
        <source>vertical</source>
        <translation>senkrecht</translation>
    </message>
    <message>
        <source>Intercept</source>
        <translation>Achsenabschnitt</translation>
    </message>
    <message>
        <source>Points used</source>
        <translation>Verwendete Punkte</translation>
    </message>
    <message>
        <source>Outliers</source>
        <translation>Ausreißer</translation>
    </message>
    <message>
        <source>Iterations</source>
        <translation>Iterationen</translation>
    </message>
</context>
<context>
    <name>Tools_menu</name>
    <message>
        <source>Deactivate &amp;Standard Layer</source>
        <translation>&amp;Standardebene deaktivieren</translation>
    </message>
    <message>
        <source>Focus on &amp;Region</source>
        <translation>Auf &amp;Bereich fokussieren</translation>
    </message>
    <message>
        <source>&amp;Focus on Point</source>
        <translation>Auf &amp;Punkt fokussieren</translation>
    </message>
    <message>
        <source>&amp;Pan Tool</source>
        <translation>&amp;Verschiebewerkzeug</translation>
    </message>
    <message>
        <source>Mouse &amp;Coordinates</source>
        <translation>&amp;Mauskoordinaten</translation>
    </message>
    <message>
        <source>&amp;Deactivate Layer</source>
        <translation>&amp;Ebene deaktivieren</translation>
    </message>
    <message>
        <source>&amp;Input Point</source>
        <translation>Punkt ei&amp;ngeben</translation>
    </message>
    <message>
        <source>&amp;Move Point</source>
        <translation>Punkt versc&amp;hieben</translation>
    </message>
    <message>
        <source>D&amp;elete Point</source>
        <translation>Punkt &amp;löschen</translation>
    </message>
    <message>
        <source>E&amp;xclude Points</source>
        <translation>Punkte &amp;ausschließen</translation>
    </message>
    <message>
        <source>I&amp;nclude Points</source>
        <translation>Punkte einbe&amp;ziehen</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>&amp;Vergrößern</translation>
    </message>
    <message>
        <source>Zoom O&amp;ut</source>
        <translation>Verk&amp;leinern</translation>
    </message>
    <message>
        <source>History &amp;Back</source>
        <translation>Vor&amp;herige Ansicht</translation>
    </message>
    <message>
        <source>History For&amp;ward</source>
        <translation>&amp;Nächste Ansicht</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Werkzeuge</translation>
    </message>
</context>
<context>
    <name>VELK::Qt_widget</name>
    <message>
        <source>Canvas</source>
        <translation>Zeichenfläche</translation>
    </message>
</context>
</TS>
