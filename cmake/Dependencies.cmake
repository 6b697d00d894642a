find_package(JUCE 7.0.5 CONFIG REQUIRED)   # Debian's juce-modules-source
find_package(PkgConfig REQUIRED)

# FFTW3 (double precision) serves the fixed-length real FFT.
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
# Its threads library makes the shared planner safe against other plug-ins in
# the same host that plan at the same moment (it has no pkg-config file).
find_library(FFTW3_THREADS_LIBRARY NAMES fftw3_threads REQUIRED)
find_package(Threads REQUIRED)

# Debian's JUCE is built without its bundled codecs, so anything that links
# juce_audio_formats needs the system ones.
pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)

if(CORVANE_BUILD_TESTS)
    find_package(GTest REQUIRED)
    find_package(benchmark REQUIRED)
endif()
