<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Bootstrap_dialog</name>
    <message>
        <source>Bootstrap</source>
        <translation>Bootstrap</translation>
    </message>
    <message>
        <source>How many samples of the points, drawn with replacement</source>
        <translation>Wie viele Stichproben der Punkte, mit Zurücklegen gezogen</translation>
    </message>
    <message>
        <source>The same seed gives the same interval for the same points</source>
        <translation>Derselbe Startwert ergibt für dieselben Punkte dasselbe Intervall</translation>
    </message>
    <message>
        <source>&amp;Replicates:</source>
        <translation>&amp;Wiederholungen:</translation>
    </message>
    <message>
        <source>S&amp;eed:</source>
        <translation>S&amp;tartwert:</translation>
    </message>
</context>
<context>
    <name>Bootstrap_run</name>
    <message>
        <source>not enough memory for the replicates</source>
        <translation>nicht genug Speicher für die Wiederholungen</translation>
    </message>
</context>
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
        <translation>%1 existiert bereits. Ersetzen?</translation>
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
    <message>
        <source>E&amp;qual scales on both axes</source>
        <translation>Gleicher Maßstab a&amp;uf beiden Achsen</translation>
    </message>
    <message>
        <source>Equal scales on both axes</source>
        <translation>Gleicher Maßstab auf beiden Achsen</translation>
    </message>
    <message>
        <source>One scale for both axes, as on the canvas: an orthogonal fit&apos;s residuals look perpendicular to its line only then. Otherwise each axis fills the frame.</source>
        <translation>Ein Maßstab für beide Achsen wie auf der Zeichenfläche: Nur dann stehen die Residuen einer orthogonalen Anpassung sichtbar senkrecht auf ihrer Linie. Sonst füllt jede Achse den Rahmen.</translation>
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
    <name>File_write</name>
    <message>
        <source>no file name given</source>
        <translation>kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>could not be written</source>
        <translation>konnte nicht geschrieben werden</translation>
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
        <source>%1 % (alpha %2)</source>
        <translation>%1 % (Alpha %2)</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>The level of the direction&apos;s test and of the intervals</source>
        <translation>Das Niveau des Richtungstests und der Intervalle</translation>
    </message>
    <message>
        <source>&amp;Level:</source>
        <translation>&amp;Niveau:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Bootstrap…</source>
        <translation>Bootstrap…</translation>
    </message>
    <message>
        <source>An interval of the angle from samples of the points</source>
        <translation>Ein Intervall des Winkels aus Stichproben der Punkte</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy the numbers of the fit as text</source>
        <translation>Die Zahlen des Fits als Text kopieren</translation>
    </message>
    <message>
        <source>The bootstrap stopped: %1.</source>
        <translation>Der Bootstrap brach ab: %1.</translation>
    </message>
    <message>
        <source>No bootstrap: the points no longer fix a direction.</source>
        <translation>Kein Bootstrap: Die Punkte legen keine Richtung mehr fest.</translation>
    </message>
    <message>
        <source>Bootstrap progress</source>
        <translation>Fortschritt des Bootstraps</translation>
    </message>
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
        <translation>&amp;Lambda (λ):</translation>
    </message>
    <message>
        <source>λ takes a number above 0, not “%1”; it stays %2.</source>
        <translation>λ muss eine Zahl über 0 sein, nicht „%1“; es bleibt %2.</translation>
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
    <name>Fit_text</name>
    <message>
        <source>no line</source>
        <translation>keine Gerade</translation>
    </message>
    <message>
        <source>no direction</source>
        <translation>keine Richtung</translation>
    </message>
    <message>
        <source>no preferred direction</source>
        <translation>keine Vorzugsrichtung</translation>
    </message>
    <message>
        <source>any</source>
        <translation>beliebig</translation>
    </message>
    <message>
        <source> of </source>
        <translation> von </translation>
    </message>
    <message>
        <source>angle </source>
        <translation>Winkel </translation>
    </message>
    <message>
        <source>   quality </source>
        <translation>   Güte </translation>
    </message>
    <message>
        <source>Angle interval</source>
        <translation>Winkelintervall</translation>
    </message>
    <message>
        <source>λ1 interval</source>
        <translation>λ1-Intervall</translation>
    </message>
    <message>
        <source>λ2 interval</source>
        <translation>λ2-Intervall</translation>
    </message>
    <message>
        <source>λ2/λ1 interval</source>
        <translation>λ2/λ1-Intervall</translation>
    </message>
    <message>
        <source>Bootstrap interval</source>
        <translation>Bootstrap-Intervall</translation>
    </message>
    <message>
        <source>): the line&apos;s direction is chance</source>
        <translation>): Die Richtung der Geraden ist zufällig</translation>
    </message>
    <message>
        <source>out of range</source>
        <translation>außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Centroid</source>
        <translation>Schwerpunkt</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Winkel</translation>
    </message>
    <message>
        <source>Standard error</source>
        <translation>Standardfehler</translation>
    </message>
    <message>
        <source>Isotropy test p</source>
        <translation>Isotropietest p</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Gerade</translation>
    </message>
    <message>
        <source>Ordinary slope (y on x)</source>
        <translation>Gewöhnliche Steigung (y auf x)</translation>
    </message>
    <message>
        <source>undefined</source>
        <translation>nicht definiert</translation>
    </message>
    <message>
        <source>λ1</source>
        <translation>λ1</translation>
    </message>
    <message>
        <source>λ2</source>
        <translation>λ2</translation>
    </message>
    <message>
        <source>λ2/λ1</source>
        <translation>λ2/λ1</translation>
    </message>
    <message>
        <source>Spreads divided by</source>
        <translation>Streuungen geteilt durch</translation>
    </message>
    <message>
        <source>Sample xx, xy, yy (n − 1)</source>
        <translation>Stichprobe xx, xy, yy (n − 1)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Güte</translation>
    </message>
    <message>
        <source>Residual RMS</source>
        <translation>Residuen-RMS</translation>
    </message>
    <message>
        <source>none: no replicate has a direction</source>
        <translation>keines: Keine Wiederholung hat eine Richtung</translation>
    </message>
    <message>
        <source>Bootstrap</source>
        <translation>Bootstrap</translation>
    </message>
    <message>
        <source> replicates, seed </source>
        <translation> Wiederholungen, Startwert </translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>replicates,</source>
        <comment>the widest word of the bootstrap&apos;s row</comment>
        <translation>Wiederholungen,</translation>
    </message>
    <message>
        <source>direction</source>
        <comment>the widest word of &quot;no direction&quot;</comment>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>preferred</source>
        <comment>the widest word of &quot;no preferred direction&quot;</comment>
        <translation>Vorzugsrichtung</translation>
    </message>
    <message>
        <source>no direction: the points are equal</source>
        <translation>keine Richtung: Die Punkte sind gleich</translation>
    </message>
</context>
<context>
    <name>Generator_dialog</name>
    <message>
        <source>Generate points</source>
        <translation>Punkte erzeugen</translation>
    </message>
    <message>
        <source>Uniform disc</source>
        <translation>Gleichverteilte Kreisscheibe</translation>
    </message>
    <message>
        <source>Normal scatter</source>
        <translation>Normalverteilte Streuung</translation>
    </message>
    <message>
        <source>The spread along the long axis over the spread across it</source>
        <translation>Die Streuung entlang der langen Achse geteilt durch die Streuung quer dazu</translation>
    </message>
    <message>
        <source>The long axis&apos;s angle to the x axis</source>
        <translation>Der Winkel der langen Achse zur x-Achse</translation>
    </message>
    <message>
        <source>The same seed and choices make the same points again</source>
        <translation>Derselbe Startwert und dieselben Einstellungen erzeugen wieder dieselben Punkte</translation>
    </message>
    <message>
        <source>&amp;Number of points:</source>
        <translation>&amp;Anzahl der Punkte:</translation>
    </message>
    <message>
        <source>&amp;Shape:</source>
        <translation>&amp;Form:</translation>
    </message>
    <message>
        <source>Spread &amp;ratio:</source>
        <translation>Streuungs&amp;verhältnis:</translation>
    </message>
    <message>
        <source>&amp;Angle:</source>
        <translation>&amp;Winkel:</translation>
    </message>
    <message>
        <source>S&amp;eed:</source>
        <translation>S&amp;tartwert:</translation>
    </message>
    <message>
        <source>Last points&apos; seed:</source>
        <translation>Startwert der letzten Punkte:</translation>
    </message>
</context>
<context>
    <name>Import_dialog</name>
    <message>
        <source>&amp;x:</source>
        <translation>&amp;x:</translation>
    </message>
    <message>
        <source>&amp;y:</source>
        <translation>&amp;y:</translation>
    </message>
    <message>
        <source>&amp;Weight:</source>
        <translation>&amp;Gewicht:</translation>
    </message>
    <message>
        <source>&amp;sx (uncertainty of x):</source>
        <translation>&amp;sx (Unsicherheit von x):</translation>
    </message>
    <message>
        <source>sy (uncer&amp;tainty of y):</source>
        <translation>sy (Unsicher&amp;heit von y):</translation>
    </message>
    <message>
        <source>&amp;Excluded (0 or 1):</source>
        <translation>&amp;Ausgeschlossen (0 oder 1):</translation>
    </message>
    <message>
        <source>Comma</source>
        <translation>Komma</translation>
    </message>
    <message>
        <source>Semicolon</source>
        <translation>Semikolon</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tabulator</translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation>Leerzeichen</translation>
    </message>
    <message>
        <source>field %1</source>
        <translation>Feld %1</translation>
    </message>
    <message>
        <source>Import Points - %1</source>
        <translation>Punkte importieren - %1</translation>
    </message>
    <message>
        <source>Choose the columns to read as x and y, and any of the optional columns. The table shows the first rows as they are read.</source>
        <translation>Wählen Sie die Spalten, die als x und y gelesen werden, und beliebige der optionalen Spalten. Die Tabelle zeigt die ersten Zeilen so, wie sie gelesen werden.</translation>
    </message>
    <message>
        <source>The file&apos;s form</source>
        <translation>Aufbau der Datei</translation>
    </message>
    <message>
        <source>Point (1.5)</source>
        <translation>Punkt (1.5)</translation>
    </message>
    <message>
        <source>Comma (1,5)</source>
        <translation>Komma (1,5)</translation>
    </message>
    <message>
        <source>The first line &amp;names the columns</source>
        <translation>Die erste Zeile &amp;benennt die Spalten</translation>
    </message>
    <message>
        <source>&amp;Delimiter:</source>
        <translation>&amp;Trennzeichen:</translation>
    </message>
    <message>
        <source>Decimal &amp;mark:</source>
        <translation>&amp;Dezimalzeichen:</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>S&amp;kip rows that do not read</source>
        <translation>&amp;Unlesbare Zeilen überspringen</translation>
    </message>
    <message>
        <source>Read the other rows, and say afterwards how many rows were skipped. Otherwise a file with any row that does not read adds nothing.</source>
        <translation>Die übrigen Zeilen lesen und danach sagen, wie viele Zeilen übersprungen wurden. Sonst fügt eine Datei mit einer unlesbaren Zeile nichts hinzu.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Preview of the first rows</source>
        <translation>Vorschau der ersten Zeilen</translation>
    </message>
</context>
<context>
    <name>MyWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>New &amp;Window</source>
        <translation>Neues &amp;Fenster</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Draw</source>
        <translation>&amp;Zeichnen</translation>
    </message>
    <message>
        <source>&amp;Generate points</source>
        <translation>Punkte &amp;erzeugen</translation>
    </message>
    <message>
        <source>Generate points...</source>
        <translation>Punkte erzeugen...</translation>
    </message>
    <message>
        <source>&amp;Smooth Lines</source>
        <translation>&amp;Kantenglättung</translation>
    </message>
    <message>
        <source>&amp;View All</source>
        <translation>Alles an&amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>How To</source>
        <translation>Anleitung</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>Über &amp;Qt</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Fit Panel</source>
        <translation>&amp;Fit-Bereich</translation>
    </message>
    <message>
        <source>Show &amp;Residuals</source>
        <translation>&amp;Residuen zeigen</translation>
    </message>
    <message>
        <source>Show &amp;Ordinary Regression</source>
        <translation>&amp;Gewöhnliche Regression zeigen</translation>
    </message>
    <message>
        <source>Show Spread &amp;Ellipse</source>
        <translation>Streu&amp;ellipse zeigen</translation>
    </message>
    <message>
        <source>Show &amp;Axes</source>
        <translation>&amp;Achsen zeigen</translation>
    </message>
    <message>
        <source>&amp;Open Points...</source>
        <translation>&amp;Punkte öffnen...</translation>
    </message>
    <message>
        <source>A&amp;dd Points from File...</source>
        <translation>Punkte aus Datei &amp;hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Save Points</source>
        <translation>Punkte &amp;speichern</translation>
    </message>
    <message>
        <source>Save Points &amp;As...</source>
        <translation>Punkte speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Export Picture...</source>
        <translation>Bild &amp;exportieren...</translation>
    </message>
    <message>
        <source>&amp;Copy Points</source>
        <translation>Punkte &amp;kopieren</translation>
    </message>
    <message>
        <source>Copy P&amp;icture</source>
        <translation>&amp;Bild kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste Points</source>
        <translation>Punkte &amp;einfügen</translation>
    </message>
    <message>
        <source>E&amp;xclude</source>
        <translation>&amp;Ausschließen</translation>
    </message>
    <message>
        <source>&amp;Exclude Points</source>
        <translation>Punkte &amp;ausschließen</translation>
    </message>
    <message>
        <source>&amp;Include Points</source>
        <translation>Punkte &amp;einbeziehen</translation>
    </message>
    <message>
        <source>&amp;Toggle Point Under Pointer</source>
        <translation>Punkt unter dem Zeiger &amp;umschalten</translation>
    </message>
    <message>
        <source>Include &amp;All Points</source>
        <translation>Alle Punkte ein&amp;beziehen</translation>
    </message>
    <message>
        <source>This is a demo for linear least squares fitting
Copyright (c) 2026 the Principal Component Analysis authors</source>
        <translation>Dies ist eine Demonstration der linearen Ausgleichsrechnung nach der Methode der kleinsten Quadrate
Copyright (c) 2026 die Autoren von Principal Component Analysis</translation>
    </message>
    <message>
        <source>Open Points</source>
        <translation>Punkte öffnen</translation>
    </message>
    <message>
        <source>Add Points from File</source>
        <translation>Punkte aus Datei hinzufügen</translation>
    </message>
</context>
<context>
    <name>Picture_export</name>
    <message>
        <source>%1: the name must end in .png, .svg or .pdf</source>
        <translation>%1: Der Name muss auf .png, .svg oder .pdf enden</translation>
    </message>
    <message>
        <source>the picture could not be drawn</source>
        <translation>das Bild konnte nicht gezeichnet werden</translation>
    </message>
</context>
<context>
    <name>Point_document</name>
    <message>
        <source>Point files (*.csv *.tsv *.txt *.dat);;All files (*)</source>
        <translation>Punktdateien (*.csv *.tsv *.txt *.dat);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Saving over %1 would leave out %2.</source>
        <translation>Beim Überschreiben von %1 gingen %2 verloren.</translation>
    </message>
    <message>
        <source>Save the points to another file to keep this one as it is.</source>
        <translation>Speichern Sie die Punkte in einer anderen Datei, um diese unverändert zu lassen.</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Save Anyway</source>
        <translation>Trotzdem &amp;speichern</translation>
    </message>
    <message>
        <source>The points have changed since they were last saved.</source>
        <translation>Die Punkte wurden seit dem letzten Speichern geändert.</translation>
    </message>
    <message>
        <source>Do you want to save them?</source>
        <translation>Möchten Sie sie speichern?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Reading points...</source>
        <translation>Punkte werden gelesen...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>1 row of %1 does not read: %2.</source>
        <translation>1 Zeile von %1 ist nicht lesbar: %2.</translation>
    </message>
    <message>
        <source>%1 rows of %2 do not read, the first: %3.</source>
        <translation>%1 Zeilen von %2 sind nicht lesbar, die erste: %3.</translation>
    </message>
    <message>
        <source> in the import dialog</source>
        <translation> im Importdialog</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Add Points from File</source>
        <translation>Punkte aus Datei hinzufügen</translation>
    </message>
    <message>
        <source>Open Points</source>
        <translation>Punkte öffnen</translation>
    </message>
    <message>
        <source>Nothing was read; the points are as they were.

</source>
        <translation>Nichts wurde gelesen; die Punkte sind unverändert.

</translation>
    </message>
    <message>
        <source>Rows that did not read were skipped.

</source>
        <translation>Unlesbare Zeilen wurden übersprungen.

</translation>
    </message>
    <message>
        <source>Paste Points</source>
        <translation>Punkte einfügen</translation>
    </message>
    <message>
        <source>The clipboard holds no text.</source>
        <translation>Die Zwischenablage enthält keinen Text.</translation>
    </message>
    <message>
        <source>The clipboard&apos;s text is too large to be points.</source>
        <translation>Der Text in der Zwischenablage ist zu groß für Punkte.</translation>
    </message>
    <message>
        <source>clipboard</source>
        <translation>Zwischenablage</translation>
    </message>
    <message>
        <source>Nothing was pasted; the points are as they were.

</source>
        <translation>Nichts wurde eingefügt; die Punkte sind unverändert.

</translation>
    </message>
    <message>
        <source>Save Points</source>
        <translation>Punkte speichern</translation>
    </message>
    <message>
        <source>There are no points to save.</source>
        <translation>Es gibt keine Punkte zu speichern.</translation>
    </message>
    <message>
        <source>the row that did not read</source>
        <translation>die unlesbare Zeile</translation>
    </message>
    <message>
        <source>the %1 rows that did not read</source>
        <translation>die %1 unlesbaren Zeilen</translation>
    </message>
    <message>
        <source>the comment lines</source>
        <translation>die Kommentarzeilen</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>Save Points As</source>
        <translation>Punkte speichern unter</translation>
    </message>
    <message>
        <source>The points were not saved.

</source>
        <translation>Die Punkte wurden nicht gespeichert.

</translation>
    </message>
</context>
<context>
    <name>Point_file_io</name>
    <message>
        <source>the weights</source>
        <translation>die Gewichte</translation>
    </message>
    <message>
        <source>the uncertainties of x</source>
        <translation>die Unsicherheiten von x</translation>
    </message>
    <message>
        <source>the uncertainties of y</source>
        <translation>die Unsicherheiten von y</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: keine solche Datei</translation>
    </message>
    <message>
        <source>%1: not a regular file</source>
        <translation>%1: keine reguläre Datei</translation>
    </message>
    <message>
        <source>%1: too large (%2 bytes; at most %3)</source>
        <translation>%1: zu groß (%2 Bytes; höchstens %3)</translation>
    </message>
    <message>
        <source>%1:%2:%3: NUL byte: not a text file: &apos;\x00&apos;</source>
        <translation>%1:%2:%3: NUL-Byte: keine Textdatei: &apos;\x00&apos;</translation>
    </message>
    <message>
        <source>%1: too large (more than %2 bytes)</source>
        <translation>%1: zu groß (mehr als %2 Bytes)</translation>
    </message>
    <message>
        <source>too large (more than %1 bytes)</source>
        <translation>zu groß (mehr als %1 Bytes)</translation>
    </message>
    <message>
        <source>changed while it was read; read it again when it is written</source>
        <translation>wurde beim Lesen geändert; lesen Sie sie erneut, wenn sie geschrieben ist</translation>
    </message>
    <message>
        <source>%1 more</source>
        <translation>%1 weitere</translation>
    </message>
    <message>
        <source>the column %1</source>
        <translation>die Spalte %1</translation>
    </message>
    <message>
        <source>the columns %1 and %2</source>
        <translation>die Spalten %1 und %2</translation>
    </message>
    <message>
        <source>the fields besides x and y</source>
        <translation>die Felder außer x und y</translation>
    </message>
    <message>
        <source>the comment lines</source>
        <translation>die Kommentarzeilen</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>the correlations of x and y</source>
        <translation>die Korrelationen von x und y</translation>
    </message>
</context>
<context>
    <name>Point_file_messages</name>
    <message>
        <source>%1: %2 errors in all, the first %3 shown</source>
        <translation>%1: insgesamt %2 Fehler, die ersten %3 gezeigt</translation>
    </message>
    <message>
        <source>%1: reading was cancelled</source>
        <translation>%1: das Lesen wurde abgebrochen</translation>
    </message>
    <message>
        <source>field %1</source>
        <translation>Feld %1</translation>
    </message>
    <message>
        <source> (&apos;%1&apos;)</source>
        <translation> (&apos;%1&apos;)</translation>
    </message>
    <message>
        <source>%1 on %2 lines, the first</source>
        <translation>%1 in %2 Zeilen, die erste</translation>
    </message>
    <message>
        <source> on line %1</source>
        <translation> in Zeile %1</translation>
    </message>
    <message>
        <source>, column %1</source>
        <translation>, Spalte %1</translation>
    </message>
    <message>
        <source>%1: %2 errors in all</source>
        <translation>%1: insgesamt %2 Fehler</translation>
    </message>
    <message>
        <source>%1: 1 row skipped</source>
        <translation>%1: 1 Zeile übersprungen</translation>
    </message>
    <message>
        <source>%1: %2 rows skipped</source>
        <translation>%1: %2 Zeilen übersprungen</translation>
    </message>
    <message>
        <source>%1: the first %2 shown</source>
        <translation>%1: die ersten %2 gezeigt</translation>
    </message>
</context>
<context>
    <name>Residuals_layer</name>
    <message>
        <source>residuals not drawn for more than %1 points</source>
        <translation>Residuen werden für mehr als %1 Punkte nicht gezeichnet</translation>
    </message>
</context>
<context>
    <name>Seed_field</name>
    <message>
        <source>Ne&amp;w</source>
        <translation>Ne&amp;u</translation>
    </message>
    <message>
        <source>A seed not used before</source>
        <translation>Ein noch nicht benutzter Startwert</translation>
    </message>
    <message>
        <source>The seed is a whole number from 0 to 18446744073709551615.</source>
        <translation>Der Startwert ist eine ganze Zahl von 0 bis 18446744073709551615.</translation>
    </message>
    <message>
        <source>Seed</source>
        <translation>Startwert</translation>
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
    <name>Tools_toolbar</name>
    <message>
        <source>Deactivate Layer</source>
        <translation>Ebene deaktivieren</translation>
    </message>
    <message>
        <source>Input Point</source>
        <translation>Punkt eingeben</translation>
    </message>
    <message>
        <source>Move Point</source>
        <translation>Punkt verschieben</translation>
    </message>
    <message>
        <source>Delete Point</source>
        <translation>Punkt löschen</translation>
    </message>
    <message>
        <source>Exclude Points</source>
        <translation>Punkte ausschließen</translation>
    </message>
    <message>
        <source>Exclude Points: drag a rectangle, or with Shift a freehand outline</source>
        <translation>Punkte ausschließen: ein Rechteck ziehen, oder mit Umschalt einen freien Umriss</translation>
    </message>
    <message>
        <source>Include Points</source>
        <translation>Punkte einbeziehen</translation>
    </message>
    <message>
        <source>Include Points: drag a rectangle, or with Shift a freehand outline</source>
        <translation>Punkte einbeziehen: ein Rechteck ziehen, oder mit Umschalt einen freien Umriss</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
</context>
<context>
    <name>VELK::Help_browser</name>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>only files on this computer are shown</source>
        <translation>nur Dateien auf diesem Computer werden gezeigt</translation>
    </message>
    <message>
        <source>%1 (line %2, column %3)</source>
        <translation>%1 (Zeile %2, Spalte %3)</translation>
    </message>
</context>
<context>
    <name>VELK::Help_file</name>
    <message>
        <source>larger than %1 MB</source>
        <translation>größer als %1 MB</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>keine solche Datei</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>not a text file (byte %1 at line %2, column %3)</source>
        <translation>keine Textdatei (Byte %1 in Zeile %2, Spalte %3)</translation>
    </message>
    <message>
        <source>an image larger than %1 by %1 pixels</source>
        <translation>ein Bild größer als %1 mal %1 Pixel</translation>
    </message>
    <message>
        <source>not an image</source>
        <translation>kein Bild</translation>
    </message>
</context>
<context>
    <name>VELK::Help_page_check</name>
    <message>
        <source>more than %1 images</source>
        <translation>mehr als %1 Bilder</translation>
    </message>
    <message>
        <source>too much to lay out at once</source>
        <translation>zu viel, um es auf einmal zu setzen</translation>
    </message>
    <message>
        <source>elements nested more than %1 deep</source>
        <translation>Elemente mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
    <message>
        <source>tables, lists and blocks nested more than %1 deep</source>
        <translation>Tabellen, Listen und Blöcke mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
    <message>
        <source>a word or line longer than %1 characters</source>
        <translation>ein Wort oder eine Zeile länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>tables nested more than %1 deep</source>
        <translation>Tabellen mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
</context>
<context>
    <name>VELK::Print_setup</name>
    <message>
        <source>Printing failed: %1</source>
        <translation>Drucken fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>the printer &quot;%1&quot; could not be opened.</source>
        <translation>der Drucker „%1“ konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>the printer &quot;%1&quot; reported an error.</source>
        <translation>der Drucker „%1“ meldete einen Fehler.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 ist keine reguläre Datei.</translation>
    </message>
    <message>
        <source>cannot write %1: %2.</source>
        <translation>%1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>cannot write %1.</source>
        <translation>%1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>the disk is full or the file too large</source>
        <translation>der Datenträger ist voll oder die Datei zu groß</translation>
    </message>
    <message>
        <source>%1 could not be written in full: %2.</source>
        <translation>%1 konnte nicht vollständig geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>cannot replace %1.</source>
        <translation>%1 kann nicht ersetzt werden.</translation>
    </message>
</context>
<context>
    <name>VELK::Qt_help_window</name>
    <message>
        <source>&amp;Backward</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>Backward</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vorwärts</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>&amp;Home</source>
        <translation>&amp;Startseite</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Gehe zu</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Cannot open %1: only files on this computer are shown</source>
        <translation>%1 kann nicht geöffnet werden: Nur Dateien auf diesem Computer werden gezeigt</translation>
    </message>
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
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>History Back</source>
        <translation>Verlauf zurück</translation>
    </message>
    <message>
        <source>History Forward</source>
        <translation>Verlauf vorwärts</translation>
    </message>
    <message>
        <source>Scaling factor X2</source>
        <translation>Skalierungsfaktor ×2</translation>
    </message>
    <message>
        <source>Scaling factor 1/2</source>
        <translation>Skalierungsfaktor 1/2</translation>
    </message>
    <message>
        <source>Deactivate Standard Layer</source>
        <translation>Standardebene deaktivieren</translation>
    </message>
    <message>
        <source>Focus on region</source>
        <translation>Auf Bereich fokussieren</translation>
    </message>
    <message>
        <source>Focus on point</source>
        <translation>Auf Punkt fokussieren</translation>
    </message>
    <message>
        <source>Pan tool</source>
        <translation>Verschiebewerkzeug</translation>
    </message>
    <message>
        <source>Mouse Coordinates</source>
        <translation>Mauskoordinaten</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>Alles anzeigen</translation>
    </message>
    <message>
        <source>The points span more than the widest view can show</source>
        <translation>Die Punkte reichen weiter, als die weiteste Ansicht zeigen kann</translation>
    </message>
    <message>
        <source>More Buttons</source>
        <translation>Weitere Knöpfe</translation>
    </message>
</context>
<context>
    <name>point_edit</name>
    <message>
        <source>Include All Points</source>
        <translation>Alle Punkte einbeziehen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Undo (older steps dropped)</source>
        <translation>&amp;Rückgängig (ältere Schritte verworfen)</translation>
    </message>
    <message>
        <source>The older steps were dropped to keep the undo history within %1 steps and %2 MB of memory.</source>
        <translation>Die älteren Schritte wurden verworfen, damit der Verlauf höchstens %1 Schritte und %2 MB Speicher belegt.</translation>
    </message>
    <message>
        <source>Add Point</source>
        <translation>Punkt hinzufügen</translation>
    </message>
    <message>
        <source>Move Point</source>
        <translation>Punkt verschieben</translation>
    </message>
    <message>
        <source>Delete Point</source>
        <translation>Punkt löschen</translation>
    </message>
    <message>
        <source>Generate points</source>
        <translation>Punkte erzeugen</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Exclude Points</source>
        <translation>Punkte ausschließen</translation>
    </message>
    <message>
        <source>Include Points</source>
        <translation>Punkte einbeziehen</translation>
    </message>
    <message>
        <source>Exclude Point</source>
        <translation>Punkt ausschließen</translation>
    </message>
    <message>
        <source>Include Point</source>
        <translation>Punkt einbeziehen</translation>
    </message>
</context>
</TS>
