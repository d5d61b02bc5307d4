# The sound of a video on real output: plays the clip through the launcher
# with OpenAL's wave writer as the device and checks the recorded file.
#   -DORVANE= -DORVASM= -DPROGRAM= (tests/video/sound_tone.oasm) -DCLIP=
#   -DANALYSER= (wav_tone) -DWORK= (a scratch folder) -DVOLUME=0..255
#   -DEXPECT=tone|silence
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${ORVASM} ${PROGRAM} -o ${WORK}/main.dcb RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvasm failed on ${PROGRAM}")
endif()
file(COPY ${CLIP} DESTINATION ${WORK})
file(WRITE ${WORK}/alsoft.conf "[general]\ndrivers = wave\n[wave]\nfile = ${WORK}/out.wav\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ALSOFT_CONF=${WORK}/alsoft.conf ALSOFT_DRIVERS=wave
          ${ORVANE} --headless ${WORK} ${VOLUME}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 30)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvane ended with ${status}:\n${output}")
endif()
execute_process(COMMAND ${ANALYSER} ${WORK}/out.wav ${EXPECT}
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "expected ${EXPECT} at volume ${VOLUME}:\n${output}")
endif()
