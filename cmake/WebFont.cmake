# The font the browser build draws its texts in, and its licence: Wine's Tahoma (LGPL-2.1+), the
# face the desktop game draws its texts in; DejaVu Sans where Wine's fonts are not installed.
# Read by the browser build (cmake/KavorynWeb.cmake), which copies them beside the module, and by
# kavoryn-board's package, which links to them instead and depends on WEB_FONT_PACKAGE.
set(WEB_FONT /usr/share/wine/fonts/tahoma.ttf)
set(WEB_FONT_LICENCE /usr/share/common-licenses/LGPL-2.1)
set(WEB_FONT_PACKAGE fonts-wine)
if(NOT EXISTS ${WEB_FONT})
  set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set(WEB_FONT_LICENCE /usr/share/doc/fonts-dejavu-core/copyright)
  set(WEB_FONT_PACKAGE fonts-dejavu-core)
endif()
