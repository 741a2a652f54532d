# The data files mkassets writes, by name: the stones, the picture font, the title picture and
# the tunes. The build's data directory, the install and the browser's page all take them from
# here.
set(TOLVO_STONE_FILES Tolvo.p1 Tolvo.p2 Tolvo.p3 Tolvo.p4 Tolvo.p5 Tolvo.p6 Tolvo.p7)
set(TOLVO_TUNE_FILES
  Tolvo.T1 Tolvo.T2 Tolvo.T3 Tolvo.T4 Tolvo.T5 Tolvo.T6 Tolvo.T7 Tolvo.T8 Tolvo.T9
)
set(TOLVO_DATA_FILES ${TOLVO_STONE_FILES} Tolvo.chr Tolvo.ttl ${TOLVO_TUNE_FILES})
