package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

class World3DTest {
    @Test
    void reportsInterfaceVersionTwo() {
        assertEquals(2, World3D.getApiVersion());
    }
}
