// Linked with --js-library: the runtime functions that SDL's browser audio
// calls from its own JavaScript (it resumes the sound on the first gesture).
DEFAULT_LIBRARY_FUNCS_TO_INCLUDE.push('$autoResumeAudioContext', '$dynCall');
