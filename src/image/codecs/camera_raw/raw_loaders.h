#pragma once

#include "image/codecs/camera_raw/raw_state.h"

// The sample loaders: each reads one family's sensor data, from the stream at `data_offset`, into the working image.

namespace reelpost::image {

/// n = -1 empties the buffer and fills it again; otherwise the next n bits (n <= 25), most significant first.
/// Handing out bits from beyond the end of the file damages the data and throws `SensorDataEnded`.
uint32_t TakeBits(TRawDecoderState& state, int n);
/// The bit reader may read ahead of what it hands out; only bits handed out from beyond the end mark the data as
/// damaged.
void FinishBits(TRawDecoderState& state);
/// The tone curve of a Kodak file, or the identity for other makes; leaves the stream at the sensor data.
std::array<uint16_t, 4096> ReadKodakCurve(TRawDecoderState& state);
/// The next `count` bytes; when the file lacks some, the data is damaged and `SensorDataEnded` is thrown.
Bytes ReadRow(TRawDecoderState& state, size_t count);
/// The make is "KODAK" in any case.
bool SameKodak(const TRawDecoderState& state);

/// The most sensor sites that a loader's data can hold: the bytes from where it starts reading, at the densest its
/// coding allows.
int64_t MostSensorSites(TRawDecoderState& state);

void CanonPs600LoadRaw(TRawDecoderState& state);
void CanonPacked10LoadRaw(TRawDecoderState& state);
void NikonPacked12LoadRaw(TRawDecoderState& state);
void NikonBlock12LoadRaw(TRawDecoderState& state);
void NikonInterlaced10LoadRaw(TRawDecoderState& state);
void RolleiPacked10LoadRaw(TRawDecoderState& state);
void PhaseOneXorLoadRaw(TRawDecoderState& state);
void IxpressReversedLoadRaw(TRawDecoderState& state);
void MsbPacked12LoadRaw(TRawDecoderState& state);
void OlympusInterlaced12LoadRaw(TRawDecoderState& state);
void EightBitLoadRaw(TRawDecoderState& state);
void CasioPacked10LoadRaw(TRawDecoderState& state);
void NucoreLoadRaw(TRawDecoderState& state);
void KodakEasyLoadRaw(TRawDecoderState& state);
void KodakDc120ShuffledLoadRaw(TRawDecoderState& state);

// `unpacked_load_raw` with the byte orders and scales that cameras use.
void UnpackedBigLoadRaw(TRawDecoderState& state);
void UnpackedBigQuarterLoadRaw(TRawDecoderState& state);
void UnpackedBigTimes4LoadRaw(TRawDecoderState& state);
void UnpackedBigTimes16LoadRaw(TRawDecoderState& state);
void UnpackedLittleQuarterLoadRaw(TRawDecoderState& state);

// The families whose samples are laid along diagonals, scrambled, entropy-coded or stored the Kodak ways.
void FujiS2ProLoadRaw(TRawDecoderState& state);
void FujiS5000LoadRaw(TRawDecoderState& state);
void FujiE550LoadRaw(TRawDecoderState& state);
void FujiInterleavedLoadRaw(TRawDecoderState& state);
void SonyF828LoadRaw(TRawDecoderState& state);
void CanonCompressedLoadRaw(TRawDecoderState& state);
void JpegLosslessLoadRaw(TRawDecoderState& state);
void NikonCompressedLoadRaw(TRawDecoderState& state);
void SigmaFoveonLoadRaw(TRawDecoderState& state);
void Kodak65000LoadRaw(TRawDecoderState& state);
void Kodak65000YuvLoadRaw(TRawDecoderState& state);
void KodakDc4050LoadRaw(TRawDecoderState& state);
void KodakYccJpegLoadRaw(TRawDecoderState& state);

}  // namespace reelpost::image
