// The desktop mixer's master limiter (src/platform/mixer/AudioLimiter.cpp), the same arithmetic
// in an AudioWorklet: a look-ahead of 64 frames, a ceiling of -0.5 dBFS, a release of 0.15 s, so
// the page's mix of music and effects never clips, as the desktop's does not.
class KavorynLimiter extends AudioWorkletProcessor {
  constructor() {
    super();
    this.lookAhead = 64;
    this.ceiling = 0.944;
    this.releaseStep = 1 - Math.exp(-1 / (0.15 * sampleRate));
    this.channels = 2;
    this.delayed = new Float32Array(this.lookAhead * this.channels);
    this.needed = new Float32Array(this.lookAhead).fill(1);
    this.held = new Float32Array(this.lookAhead).fill(1);
    this.heldSum = this.lookAhead;
    this.position = 0;
    this.gain = 1;
  }

  process(inputs, outputs) {
    const input = inputs[0], output = outputs[0];
    const frames = output[0].length;
    for (let f = 0; f < frames; f++) {
      let peak = 0;
      const sample = [];
      for (let c = 0; c < this.channels; c++) {
        // A mono input feeds both sides; no input is silence.
        const channel = input[c] || input[0];
        const v = channel ? channel[f] : 0;
        sample.push(v);
        peak = Math.max(peak, Math.abs(v));
      }
      const need = peak > this.ceiling ? this.ceiling / peak : 1;
      let minimum = need;
      for (let i = 0; i < this.lookAhead; i++) minimum = Math.min(minimum, this.needed[i]);
      this.needed[this.position] = need;
      this.heldSum += minimum - this.held[this.position];
      this.held[this.position] = minimum;
      const smooth = this.heldSum / this.lookAhead;
      this.gain = smooth < this.gain ? smooth : this.gain + (smooth - this.gain) * this.releaseStep;
      const slot = this.position * this.channels;
      for (let c = 0; c < this.channels; c++) {
        const out = this.delayed[slot + c] * this.gain;
        this.delayed[slot + c] = sample[c];
        if (output[c]) output[c][f] = Math.max(-this.ceiling, Math.min(this.ceiling, out));
      }
      this.position = (this.position + 1) % this.lookAhead;
    }
    return true;
  }
}
registerProcessor('kavoryn-limiter', KavorynLimiter);
