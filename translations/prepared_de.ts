<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- German for the texts of the branches merged next (the Fit and Tools menus, the model's
     panel and status bar rows, the canvas's accessible names, the Export Picture dialog and
     the figure's messages), translated ahead of their merge: after it,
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
    <name>Export_dialog</name>
    <message>
        <source>Export Picture</source>
        <translation>Bild exportieren</translation>
    </message>
    <message>
        <source>%1 exists already. Replace it?</source>
        <translation>%1 gibt es schon. Ersetzen?</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Durch&amp;suchen...</translation>
    </message>
    <message>
        <source>Browse for the file</source>
        <translation>Nach der Datei suchen</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>PNG image</source>
        <translation>PNG-Bild</translation>
    </message>
    <message>
        <source>SVG drawing</source>
        <translation>SVG-Zeichnung</translation>
    </message>
    <message>
        <source>PDF document</source>
        <translation>PDF-Dokument</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Unit of the size</source>
        <translation>Einheit der Größe</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>inches</source>
        <translation>Zoll</translation>
    </message>
    <message>
        <source>Resolution in dots per inch</source>
        <translation>Auflösung in Punkten pro Zoll</translation>
    </message>
    <message>
        <source> dpi</source>
        <translation> dpi</translation>
    </message>
    <message>
        <source>Text size in points</source>
        <translation>Schriftgröße in Punkt</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> pt</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>&amp;Points</source>
        <translation>&amp;Punkte</translation>
    </message>
    <message>
        <source>Show the points</source>
        <translation>Die Punkte zeigen</translation>
    </message>
    <message>
        <source>&amp;Line</source>
        <translation>&amp;Linie</translation>
    </message>
    <message>
        <source>Show the fitted line</source>
        <translation>Die Ausgleichsgerade zeigen</translation>
    </message>
    <message>
        <source>&amp;Overlays shown on screen</source>
        <translation>&amp;Overlays wie auf dem Bildschirm</translation>
    </message>
    <message>
        <source>Show the overlays shown on screen</source>
        <translation>Die Overlays zeigen, die auf dem Bildschirm zu sehen sind</translation>
    </message>
    <message>
        <source>&amp;Axes</source>
        <translation>A&amp;chsen</translation>
    </message>
    <message>
        <source>Show the axes</source>
        <translation>Die Achsen zeigen</translation>
    </message>
    <message>
        <source>Fra&amp;me</source>
        <translation>&amp;Rahmen</translation>
    </message>
    <message>
        <source>Show the frame</source>
        <translation>Den Rahmen zeigen</translation>
    </message>
    <message>
        <source>Le&amp;gend</source>
        <translation>Legen&amp;de</translation>
    </message>
    <message>
        <source>Show the legend</source>
        <translation>Die Legende zeigen</translation>
    </message>
    <message>
        <source>&amp;Title</source>
        <translation>&amp;Titel</translation>
    </message>
    <message>
        <source>Show the title</source>
        <translation>Den Titel zeigen</translation>
    </message>
    <message>
        <source>Title text</source>
        <translation>Titeltext</translation>
    </message>
    <message>
        <source>X axis title</source>
        <translation>Titel der x-Achse</translation>
    </message>
    <message>
        <source>Y axis title</source>
        <translation>Titel der y-Achse</translation>
    </message>
    <message>
        <source>&amp;Same as the window</source>
        <translation>&amp;Wie das Fenster</translation>
    </message>
    <message>
        <source>Same as the window</source>
        <translation>Wie das Fenster</translation>
    </message>
    <message>
        <source>The canvas&apos;s picture as it is on the screen, nothing added</source>
        <translation>Das Bild der Zeichenfläche, wie es auf dem Bildschirm ist, ohne Zusätze</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>Exportiere&amp;n</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>Dateina&amp;me:</translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation>&amp;Format:</translation>
    </message>
    <message>
        <source>&amp;Width:</source>
        <translation>&amp;Breite:</translation>
    </message>
    <message>
        <source>&amp;Height:</source>
        <translation>&amp;Höhe:</translation>
    </message>
    <message>
        <source>&amp;Unit:</source>
        <translation>&amp;Einheit:</translation>
    </message>
    <message>
        <source>&amp;Resolution:</source>
        <translation>&amp;Auflösung:</translation>
    </message>
    <message>
        <source>Text si&amp;ze:</source>
        <translation>Schrift&amp;größe:</translation>
    </message>
    <message>
        <source>The figure shows</source>
        <translation>Die Abbildung zeigt</translation>
    </message>
    <message>
        <source>T&amp;itle text:</source>
        <translation>T&amp;iteltext:</translation>
    </message>
    <message>
        <source>&amp;X axis title:</source>
        <translation>Titel der &amp;x-Achse:</translation>
    </message>
    <message>
        <source>&amp;Y axis title:</source>
        <translation>Titel der &amp;y-Achse:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>Vorschau:</translation>
    </message>
    <message>
        <source>The preview leaves out the points: there are too many to draw at every change. The file has them.</source>
        <translation>Die Vorschau lässt die Punkte weg: Es sind zu viele, um sie bei jeder Änderung zu zeichnen. Die Datei enthält sie.</translation>
    </message>
    <message>
        <source>Preview note</source>
        <translation>Hinweis zur Vorschau</translation>
    </message>
    <message>
        <source>PNG image (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>SVG drawing (*.svg)</source>
        <translation>SVG-Zeichnung (*.svg)</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>PDF-Dokument (*.pdf)</translation>
    </message>
    <message>
        <source>%1 × %2 pixels, %3 × %4 cm, %5 × %6 in</source>
        <translation>%1 × %2 Pixel, %3 × %4 cm, %5 × %6 Zoll</translation>
    </message>
    <message>
        <source>The picture was not saved.

Give the file a name.</source>
        <translation>Das Bild wurde nicht gespeichert.

Geben Sie der Datei einen Namen.</translation>
    </message>
    <message>
        <source>The picture was not saved.

%1: the name must end in .png, .svg or .pdf</source>
        <translation>Das Bild wurde nicht gespeichert.

%1: Der Name muss auf .png, .svg oder .pdf enden</translation>
    </message>
    <message>
        <source>The picture was not saved.

</source>
        <translation>Das Bild wurde nicht gespeichert.

</translation>
    </message>
</context>
<context>
    <name>Figure</name>
    <message>
        <source>the width must be from 1 to 20000 pixels, not %1</source>
        <translation>die Breite muss 1 bis 20000 Pixel betragen, nicht %1</translation>
    </message>
    <message>
        <source>the height must be from 1 to 20000 pixels, not %1</source>
        <translation>die Höhe muss 1 bis 20000 Pixel betragen, nicht %1</translation>
    </message>
    <message>
        <source>the resolution must be from 30 to 2400 dpi, not %1</source>
        <translation>die Auflösung muss 30 bis 2400 dpi betragen, nicht %1</translation>
    </message>
    <message>
        <source>the text size must be from 1 to 100 points, not %1</source>
        <translation>die Schriftgröße muss 1 bis 100 Punkt betragen, nicht %1</translation>
    </message>
    <message>
        <source>not enough memory for a picture of %1 by %2 pixels</source>
        <translation>nicht genug Speicher für ein Bild von %1 mal %2 Pixeln</translation>
    </message>
    <message>
        <source>the figure could not be drawn</source>
        <translation>die Abbildung konnte nicht gezeichnet werden</translation>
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
        <source>x = %1</source>
        <translation>x = %1</translation>
    </message>
    <message>
        <source>y = %1·x %2 %3</source>
        <translation>y = %1·x %2 %3</translation>
    </message>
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
        <source>%1: %2   n = %3</source>
        <translation>%1: %2   n = %3</translation>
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
    <name>Import_dialog</name>
    <message>
        <source>Preview of the first rows</source>
        <translation>Vorschau der ersten Zeilen</translation>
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
    <name>VELK::Qt_help_window</name>
    <message>
        <source>Help page</source>
        <translation>Hilfeseite</translation>
    </message>
    <message>
        <source>More Buttons</source>
        <translation>Weitere Knöpfe</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
</context>
<context>
    <name>VELK::Qt_widget</name>
    <message>
        <source>Canvas</source>
        <translation>Zeichenfläche</translation>
    </message>
</context>
<context>
    <name>VELK::Qt_widget_standard_toolbar</name>
    <message>
        <source>More Buttons</source>
        <translation>Weitere Knöpfe</translation>
    </message>
</context>
</TS>
