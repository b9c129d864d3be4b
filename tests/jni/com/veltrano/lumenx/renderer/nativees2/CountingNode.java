package com.veltrano.lumenx.renderer.nativees2;

/** A node peer that counts the transform callbacks it receives. */
class CountingNode extends Es2Node {
    int changes;

    CountingNode() {
        setTransformCallbackEnabled(true);
    }

    @Override
    public void transformChanged() {
        changes++;
    }

    int takeChanges() {
        int n = changes;
        changes = 0;
        return n;
    }
}
