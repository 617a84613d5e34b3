"""A private sound server for the metronome's cases and a recording of what it plays, put on the
harness's clock."""

import array
import os
import subprocess
import threading
import time

from .desktop import wait_until


class SoundServer:
    """A PulseAudio server of the case's own with one silent sink, "measure", whose monitor it
    records."""

    def __init__(self, home):
        self.socket = os.path.join(home, "pulse-native")
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        env.pop("PULSE_SERVER", None)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "-L",
             "module-null-sink sink_name=measure norewinds=1", "-L",
             f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.address = "unix:" + self.socket
        if not wait_until(lambda: subprocess.run(["pactl", "-s", self.address, "info"],
                                                 capture_output=True).returncode == 0, 10):
            raise RuntimeError("pulseaudio did not start")

    def close(self):
        self.process.terminate()
        self.process.wait(5)


class Recorder(threading.Thread):
    """Records the sink's monitor (mono float at 44.1 kHz) and when each piece of it arrived, so that
    a frame of the recording can be put on the clock: a frame is played no later than any piece that
    ends after it arrived, less the frames between (give or take the sink's block)."""

    RATE = 44100

    def __init__(self, server):
        super().__init__(daemon=True)
        self.process = subprocess.Popen(
            ["parec", "-s", server.address, "-d", "measure.monitor", "--raw", "--format=float32le",
             "--channels=1", f"--rate={self.RATE}", "--latency-msec=2"], stdout=subprocess.PIPE)
        self.data = bytearray()
        self.arrivals = []
        self.start()

    def run(self):
        fd = self.process.stdout.fileno()
        while True:
            piece = os.read(fd, 4096)
            if not piece:
                return
            arrived = time.monotonic()
            self.data += piece
            self.arrivals.append((arrived, len(self.data) // 4))

    def played(self, frame, within=1.0):
        """When `frame` was played at the latest, on the monotonic clock."""
        bound = None
        for arrived, end in self.arrivals:
            if frame <= end <= frame + within * self.RATE:
                at = arrived - (end - frame) / self.RATE
                bound = at if bound is None else min(bound, at)
        return bound

    def stop(self):
        self.process.terminate()
        self.process.wait(5)
        self.join(5)
        samples = array.array("f")
        samples.frombytes(bytes(self.data[:len(self.data) // 4 * 4]))
        return samples


def click_onsets(samples, rate=Recorder.RATE):
    """Where each click begins, in frames: the first sample above 0.02 after at least 0.15 s
    below it."""
    onsets, quiet, gap = [], rate, int(0.15 * rate)
    for i, s in enumerate(samples):
        if -0.02 < s < 0.02:
            quiet += 1
            continue
        if quiet >= gap:
            onsets.append(i)
        quiet = 0
    return onsets


