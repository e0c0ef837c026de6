# Links the sample package's fonts to the system's (cmake -DPRODUCTS=<folder> -P):
# Liberation Sans stands for Arial (the same metrics), DejaVu for the others.
set(liberation /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf)
set(sans /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(serif /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf)
set(links
  "shared/fonts/arial.ttf|${liberation}"
  "books/square20/fonts/arial.ttf|${liberation}"
  "books/square20/fonts/sans.ttf|${sans}"
  "books/square20/fonts/serif.ttf|${serif}")
foreach(pair ${links})
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 target)
  if(NOT EXISTS ${target})
    message(FATAL_ERROR "${target} is missing: install fonts-liberation2 and fonts-dejavu-core")
  endif()
  get_filename_component(dir ${PRODUCTS}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(REMOVE ${PRODUCTS}/${name})
  file(CREATE_LINK ${target} ${PRODUCTS}/${name} SYMBOLIC)
endforeach()
