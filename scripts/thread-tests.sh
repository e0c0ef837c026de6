# Which tests the ThreadSanitizer pass runs; sourced by scripts/tsan-tests.sh,
# which runs them, and scripts/sanitize-tests.sh, which runs every other test
# under ASan + UBSan. Each test runs under one sanitizer: two full sanitized
# runs do not fit CI's time on a two-core machine.
# The test programs of the folders with threads (labelled by program name):
# render (item loading, textures, fonts), document (the preview engine),
# pageview (the loader), pool (the worker), storage (the download thread),
# packer (its workers share the queue, the budget and the archive).
thread_programs="render_tests;render_gl_tests;render_item_tests;render_item_gl_tests;document_preview_tests"
thread_programs+=";pageview_view_tests;pool_tests;storage_tests;packer_tests"
# Their suites that work on the GUI thread alone run under ASan instead:
# ThreadSanitizer runs the code five to fifteen times slower. Of the page
# view's program all but the loader's; the page view commands and controls;
# the pool's input and tooltip, the previews' drawing, the items' geometry and
# undo, and GL drawing.
thread_skip='^(PageView|PageViewWidgets|ViewInput|ViewLayout|UndoRedo|Drop|TextDraw|TextureDraw'
thread_skip+='|PoolInput|ToolTip|PreviewRender|ItemGeometry|ItemUndo)\.'
# A thousand rounds of edits take longer than the time limit under
# ThreadSanitizer; the loader's other suites run there.
thread_skip+='|^Loader\.ThousandRoundsOfChangesWhileItLoads$'
# The packer's suites without its workers (names, storage, hostile projects),
# and its peak-size tests: ThreadSanitizer's shadow memory is not the packer's.
thread_skip+='|^PackerStorage\.|^PackerImage\.|/PackerHostile\.'
thread_skip+='|^PackerPhotos\.(LargeProgressivePhotosOnAllCoresStayWithinTheMemoryBudget|OnePhotoInSixteenFramesIsDecodedOnceAtItsLargestFrame)$'
# The programs as a CTest label expression.
thread_labels="^(${thread_programs//;/|})\$"
