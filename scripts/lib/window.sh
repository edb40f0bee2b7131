# Sourced, after background.sh, by the scripts that look at the standalone app's window on a
# virtual display: xdotool finds it and clicks, ImageMagick reads its pixels. The colours and
# places in the editor and its banners come from the program's own code ($helper layout).

eval "$("$helper" layout)"
# The framework's own: the window's border, its close button, the "Audio input is muted" strip.
border=1
closeButtonFromRight=18
closeButtonY=14
mutedStripHeight=30

windowId=""
shotFile="$work/shot.png"

# Sets windowId to the window of the app started last ($appPid), found by its title once it is
# mapped; keeps it when there is none. The framework's window makes a first X window of that title
# and pid in its constructor and replaces it there, never mapped: on a busy machine a search can
# meet it, and the scripts would go on asking for the size of a window that is gone.
findWindow() {
    local found
    found=$(bounded xdotool search --all --onlyvisible --pid "$appPid" --name '^Quenvale$' 2>/dev/null | head -n 1) && [ -n "$found" ] && windowId=$found
}

windowSize() { bounded xdotool getwindowgeometry "$windowId" | awk '/Geometry/ { print $2 }'; }
windowWidth() { windowSize | cut -d x -f 1; }
windowHeight() { windowSize | cut -d x -f 2; }
windowPosition() { bounded xdotool getwindowgeometry "$windowId" | awk '/Position/ { print $2 }'; }

# ImageMagick's import of the app's window. Given a window that is not there (any more), import
# waits for a click to choose one instead of failing, so the window is looked up anew each time and
# the bound ends a try that meets one just gone.
importWindow() { findWindow && bounded import -window "$windowId" "$@" 2>/dev/null; }
takeShot() { importWindow "$shotFile"; }

# Share (0 to 1) of the pixels that have exactly the given colour, in a new screenshot: of the
# whole window, or of an area given as WIDTHxHEIGHT+X+Y.
colourShare() {
    takeShot || return 1
    convert "$shotFile" ${2:+-crop "$2" +repage} -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean]" info:
}
mostlyColour() { [ "$(colourShare "$@" | awk '{ print ($1 > 0.5) }')" = 1 ]; }

# The editor fills the bottom of the window, inside its border.
editorTop() { echo $(($(windowHeight) - border - editorHeight)); }
editorArea() { echo "${editorWidth}x${editorHeight}+$border+$(editorTop)"; }
editorMostly() { mostlyColour "$1" "$(editorArea)"; }
# The colour of one pixel of the editor as #RRGGBB, in a screenshot quick enough to time a click by.
editorPixel() {
    importWindow -crop "1x1+$((border + $1))+$(($(editorTop) + $2))" +repage -depth 8 -format "#%[hex:p{0,0}]" info:-
}
clickAt() { bounded xdotool mousemove --window "$windowId" "$1" "$2" click 1; }
clickThemeToggle() { clickAt $((border + themeToggleX)) $(($(editorTop) + themeToggleY)); }
clickCloseButton() { clickAt $(($(windowWidth) - closeButtonFromRight)) "$closeButtonY"; }
# The notice's button; the notice sits above the wrapper's strip.
clickNoticeButton() {
    clickAt $(($(windowWidth) - border - noticeButtonFromRight)) $(($(editorTop) - mutedStripHeight - noticeBannerHeight + noticeButtonY))
}

# The banners above the editor, top to bottom, by their heights in pixels, read down a column left
# of their texts: each is a fill with a darker line at its foot. The wrapper's own strip is the last.
strips() {
    takeShot || return 1
    convert "$shotFile" -crop "1x$(windowHeight)+3+0" +repage txt:- | awk -v fill="$bannerColour" -v line="$bannerLineColour" '
        index($0, fill) { run++; next }
        index($0, line) { printf "%s%d", separator, run + 1; separator = " " }
        { run = 0 }
        END { print "" }'
}
stripsAre() { [ "$(strips)" = "$1" ]; }
