# Sourced, after background.sh, by the scripts that look at the standalone app's window on a
# virtual display: xdotool finds it and clicks, ImageMagick reads its pixels.

lightBackground="#F9F5F1"
darkBackground="#474D5B"
windowId=""
shotFile="$work/shot.png"

# Sets windowId to the app's window, found by its title.
findWindow() {
    windowId=$(xdotool search --name '^Quenvale$' 2>/dev/null | head -n 1) && [ -n "$windowId" ]
}

windowSize() { xdotool getwindowgeometry "$windowId" | awk '/Geometry/ { print $2 }'; }
windowWidth() { windowSize | cut -d x -f 1; }
windowHeight() { windowSize | cut -d x -f 2; }
windowPosition() { xdotool getwindowgeometry "$windowId" | awk '/Position/ { print $2 }'; }

takeShot() { import -window "$windowId" "$shotFile" 2>/dev/null; }

# Share (0 to 1) of the pixels that have exactly the given colour, in a new screenshot: of the
# whole window, or of an area given as WIDTHxHEIGHT+X+Y.
colourShare() {
    takeShot || return 1
    convert "$shotFile" ${2:+-crop "$2" +repage} -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean]" info:
}
mostlyColour() { [ "$(colourShare "$@" | awk '{ print ($1 > 0.5) }')" = 1 ]; }

# The editor fills the bottom 600 x 500 of the window, inside a 1-pixel border.
editorArea() { echo "600x500+1+$(($(windowHeight) - 501))"; }
editorMostly() { mostlyColour "$1" "$(editorArea)"; }
# The colour of one pixel of the editor as #RRGGBB, in a screenshot quick enough to time a click by.
editorPixel() {
    import -window "$windowId" -crop "1x1+$((1 + $1))+$(($(windowHeight) - 501 + $2))" +repage -depth 8 -format "#%[hex:p{0,0}]" info:-
}
clickInEditor() {
    xdotool mousemove --window "$windowId" $((1 + $1)) $(($(windowHeight) - 501 + $2)) click 1
}
clickThemeToggle() { clickInEditor 576 20; }
