package com.veltrano.lumenx.utils.podloader;

/** A renderer object of a loaded scene, with the model-file side of its node. */
interface PodWrapper {
    PodNode getPodNode();
}
