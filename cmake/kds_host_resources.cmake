# The host executable's resource script: its icon (101), its manifest and its version block, from the installed
# package's version (PROJECT_VERSION_* and KDS_BUILD_NUMBER of the calling scope). Made in folder; out_var
# names the script. Used by the Windows build of the host and by the cross-compile check of tests/host.
function(kds_host_resource_script host_dir folder out_var)
    set(KDS_HOST_DIR ${host_dir})
    set(KDS_HOST_MANIFEST ${folder}/vazzik_brolt.manifest)
    configure_file(${host_dir}/vazzik_brolt.manifest.in ${KDS_HOST_MANIFEST} @ONLY)
    configure_file(${host_dir}/vazzik_brolt.rc.in ${folder}/vazzik_brolt.rc @ONLY)
    set(${out_var} ${folder}/vazzik_brolt.rc PARENT_SCOPE)
endfunction()
