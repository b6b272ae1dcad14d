"""A private PulseAudio daemon for tests and benchmarks: the one way this project starts
one. It has a folder of its own for its runtime files, no configuration but a null sink,
and is reached only through its own socket (PULSE_SERVER), so that the user's sound
server, if any, is never touched. What reaches the sink can be recorded from its monitor.
"""

import os
import subprocess
import time


class PulseServer:
    def __init__(self, workdir, sink="null"):
        self.runtime = os.path.join(workdir, "pulse")
        os.makedirs(self.runtime, exist_ok=True)
        self.sink = sink
        self.socket = os.path.join(self.runtime, "native")
        self.server = "unix:" + self.socket
        self.log = os.path.join(self.runtime, "log")
        self.daemon = self.recorder = None

    @property
    def env(self):
        """What a client needs to play into this server."""
        return {"PULSE_SERVER": self.server, "SDL_AUDIODRIVER": "pulseaudio"}

    def start(self, timeout=10):
        """Starts the daemon and waits until it answers; raises RuntimeError if it does not."""
        env = dict(os.environ, HOME=self.runtime, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=self.runtime)
        self.daemon = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disallow-module-loading", "--log-target=file:" + self.log,
             "-L", "module-null-sink sink_name=%s" % self.sink,
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while subprocess.run(["pactl", "-s", self.server, "info"], stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=timeout).returncode != 0:
            if self.daemon.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("PulseAudio did not start (see %s)" % self.log)
            time.sleep(0.02)
        return self

    def record(self, out, rate=44100, latency_ms=20):
        """Records the sink's monitor as raw 16-bit stereo into `out` (a file or
        subprocess.PIPE); returns the recorder's process."""
        self.recorder = subprocess.Popen(
            ["parec", "-s", self.server, "-d", self.sink + ".monitor", "--raw", "--format=s16le",
             "--rate=%d" % rate, "--channels=2", "--latency-msec=%d" % latency_ms],
            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        return self.recorder

    def stop(self):
        for p in (self.recorder, self.daemon):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)
