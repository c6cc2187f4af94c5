#!/usr/bin/env python3
"""Converts a small float TensorFlow Lite model into an ONNX graph that OpenCV's dnn module reads.

A .tflite file is a FlatBuffer; this script reads it with its own few lines of FlatBuffer decoding
(no TensorFlow needed) and writes the same layers with python3-onnx. It knows the operators that
image segmentation networks of the MobileNet family use: 2-D and depth-wise convolutions,
additions, multiplications, average pooling and means over the whole picture, hard swish, ReLU,
the logistic function, bilinear resizing, float16 constants with their DEQUANTIZE, and the custom
transposed convolution with bias "Convolution2DTransposeBias" (mapped to ONNX's ConvTranspose).
Anything else stops the conversion with a message naming the operator. The graph uses ONNX's
operator set 11 in the forms OpenCV 4.6 reads (hard swish as HardSigmoid times its input), and
writes a few layers in equivalent forms that OpenCV 4.6 runs faster: depth-wise kernels larger
than 3 x 3 as sums of 3 x 3 ones, SAME padding with more after than before as SAME_UPPER, a 1 x 1
convolution that only reads a bilinear resize before the resize, and a transposed convolution to
one channel without overlap as a 1 x 1 convolution whose planes are interleaved.

The ONNX graph takes and gives NCHW tensors (1 x C x H x W); the .tflite model's are NHWC.

    tools/tflite-to-onnx.py convert MODEL.tflite OUT.onnx
    tools/tflite-to-onnx.py reference MODEL.tflite INPUT.f32 OUTPUT.f32
    tools/tflite-to-onnx.py describe MODEL.tflite

`reference` runs the .tflite model's layers directly with NumPy, written out plainly from the
operators' definitions, on a raw little-endian float32 NHWC input (the model's input shape), and
writes the raw float32 NHWC output: the converted graph is checked against it.
"""
import struct
import sys

import numpy as np

# ---- FlatBuffer decoding -------------------------------------------------------------------------


class Table:
    """One FlatBuffer table: its position in the buffer and its vtable."""

    def __init__(self, buf, pos):
        self.buf = buf
        self.pos = pos
        vt = pos - struct.unpack_from("<i", buf, pos)[0]
        self.vt = vt
        self.vt_len = struct.unpack_from("<H", buf, vt)[0]

    def _field(self, slot):
        off = 4 + 2 * slot
        if off >= self.vt_len:
            return 0
        return struct.unpack_from("<H", self.buf, self.vt + off)[0]

    def scalar(self, slot, fmt, default=0):
        off = self._field(slot)
        if not off:
            return default
        return struct.unpack_from("<" + fmt, self.buf, self.pos + off)[0]

    def _indirect(self, slot):
        off = self._field(slot)
        if not off:
            return None
        at = self.pos + off
        return at + struct.unpack_from("<I", self.buf, at)[0]

    def table(self, slot):
        at = self._indirect(slot)
        return None if at is None else Table(self.buf, at)

    def string(self, slot):
        at = self._indirect(slot)
        if at is None:
            return None
        n = struct.unpack_from("<I", self.buf, at)[0]
        return bytes(self.buf[at + 4 : at + 4 + n]).decode("utf-8")

    def vector(self, slot, fmt):
        at = self._indirect(slot)
        if at is None:
            return []
        n = struct.unpack_from("<I", self.buf, at)[0]
        return list(struct.unpack_from("<%d%s" % (n, fmt), self.buf, at + 4))

    def bytes(self, slot):
        at = self._indirect(slot)
        if at is None:
            return b""
        n = struct.unpack_from("<I", self.buf, at)[0]
        return bytes(self.buf[at + 4 : at + 4 + n])

    def tables(self, slot):
        at = self._indirect(slot)
        if at is None:
            return []
        n = struct.unpack_from("<I", self.buf, at)[0]
        out = []
        for i in range(n):
            e = at + 4 + 4 * i
            out.append(Table(self.buf, e + struct.unpack_from("<I", self.buf, e)[0]))
        return out


# Operator codes of the schema, the ones handled here.
ADD, AVERAGE_POOL_2D, CONV_2D, DEPTHWISE_CONV_2D, DEQUANTIZE = 0, 1, 3, 4, 6
LOGISTIC, MUL, RELU = 14, 18, 19
RESIZE_BILINEAR, CUSTOM, MEAN, HARD_SWISH = 23, 32, 40, 117
OP_NAMES = {ADD: "ADD", AVERAGE_POOL_2D: "AVERAGE_POOL_2D", CONV_2D: "CONV_2D",
            DEPTHWISE_CONV_2D: "DEPTHWISE_CONV_2D", DEQUANTIZE: "DEQUANTIZE", LOGISTIC: "LOGISTIC",
            MUL: "MUL", MEAN: "MEAN", RELU: "RELU",
            RESIZE_BILINEAR: "RESIZE_BILINEAR", CUSTOM: "CUSTOM", HARD_SWISH: "HARD_SWISH"}
TRANSPOSE_BIAS = "Convolution2DTransposeBias"

# Tensor element types of the schema.
TYPES = {0: np.float32, 1: np.float16, 2: np.int32, 3: np.uint8, 4: np.int64}

# Fused activations and paddings of the schema's options.
ACT_NONE, ACT_RELU = 0, 1
PAD_SAME, PAD_VALID = 0, 1


class Tensor:
    def __init__(self, index, name, shape, dtype, data):
        self.index = index
        self.name = name
        self.shape = shape
        self.dtype = dtype
        self.data = data  # NumPy array for constants, else None


class Op:
    def __init__(self, code, custom, inputs, outputs, options, custom_options):
        self.code = code
        self.custom = custom
        self.inputs = inputs
        self.outputs = outputs
        self.options = options
        self.custom_options = custom_options

    def name(self):
        return self.custom if self.code == CUSTOM else OP_NAMES.get(self.code, "operator %d" % self.code)


class Model:
    def __init__(self, path):
        buf = open(path, "rb").read()
        if len(buf) < 8 or buf[4:8] != b"TFL3":
            raise SystemExit("%s is not a TensorFlow Lite model" % path)
        root = Table(buf, struct.unpack_from("<I", buf, 0)[0])
        buffers = [b.bytes(0) for b in root.tables(4)]
        codes = []
        for c in root.tables(1):
            code = max(c.scalar(0, "b"), c.scalar(3, "i"))
            codes.append((code, c.string(1)))
        graphs = root.tables(2)
        if len(graphs) != 1:
            raise SystemExit("%s has %d subgraphs; one is expected" % (path, len(graphs)))
        g = graphs[0]
        self.tensors = []
        for i, t in enumerate(g.tables(0)):
            dtype = TYPES.get(t.scalar(1, "b"))
            if dtype is None:
                raise SystemExit("tensor %d has an unsupported element type" % i)
            shape = t.vector(0, "i")
            raw = buffers[t.scalar(2, "I")] if t.scalar(2, "I") < len(buffers) else b""
            data = np.frombuffer(raw, dtype=dtype).reshape(shape).copy() if raw else None
            self.tensors.append(Tensor(i, t.string(3) or "t%d" % i, shape, dtype, data))
        self.inputs = g.vector(1, "i")
        self.outputs = g.vector(2, "i")
        self.ops = []
        for o in g.tables(3):
            code, custom = codes[o.scalar(0, "I")]
            self.ops.append(Op(code, custom, o.vector(1, "i"), o.vector(2, "i"), o.table(4), o.bytes(5)))
        for op in self.ops:
            if op.code not in OP_NAMES or (op.code == CUSTOM and op.custom != TRANSPOSE_BIAS):
                raise SystemExit("%s uses %s, which this converter does not know" % (path, op.name()))

    def constant(self, index):
        t = self.tensors[index]
        if t.data is not None:
            return t.data.astype(np.float32) if t.dtype == np.float16 else t.data
        # A float32 constant that a DEQUANTIZE makes out of a float16 one.
        for op in self.ops:
            if op.code == DEQUANTIZE and op.outputs[0] == index:
                return self.constant(op.inputs[0]).astype(np.float32)
        return None


# Options of each operator, by slot, as the schema has them.
def conv_options(op):
    o = op.options
    return dict(padding=o.scalar(0, "b"), stride_w=o.scalar(1, "i"), stride_h=o.scalar(2, "i"),
                act=o.scalar(3, "b"), dil_w=o.scalar(4, "i", 1), dil_h=o.scalar(5, "i", 1))


def depthwise_options(op):
    o = op.options
    return dict(padding=o.scalar(0, "b"), stride_w=o.scalar(1, "i"), stride_h=o.scalar(2, "i"),
                multiplier=o.scalar(3, "i"), act=o.scalar(4, "b"), dil_w=o.scalar(5, "i", 1),
                dil_h=o.scalar(6, "i", 1))


def pool_options(op):
    o = op.options
    return dict(padding=o.scalar(0, "b"), stride_w=o.scalar(1, "i"), stride_h=o.scalar(2, "i"),
                filter_w=o.scalar(3, "i"), filter_h=o.scalar(4, "i"), act=o.scalar(5, "b"))


def act_options(op):
    return dict(act=op.options.scalar(0, "b") if op.options else ACT_NONE)


def resize_options(op):
    o = op.options
    # slots 0 and 1 are deprecated widths; align_corners is slot 2, half_pixel_centers slot 3
    return dict(align_corners=bool(o.scalar(2, "b")) if o else False,
                half_pixel=bool(o.scalar(3, "b")) if o else False)


def transpose_bias_options(op):
    # The custom transposed convolution keeps its parameters as three raw int32: the padding
    # (1 same, 2 valid), then the strides in width and height.
    padding, stride_w, stride_h = struct.unpack_from("<3i", op.custom_options, 0)
    return dict(padding=padding, stride_w=stride_w, stride_h=stride_h)


def mean_axes(model, op):
    """Only the mean over the whole picture (axes 1 and 2, dimensions kept) is handled."""
    axes = sorted(int(a) for a in model.constant(op.inputs[1]).reshape(-1))
    if axes != [1, 2] or not (op.options and op.options.scalar(0, "b")):
        raise SystemExit("MEAN over axes %s is not handled" % axes)


def same_pads(size, kernel, stride, dilation=1):
    """TensorFlow's SAME padding (before, after) along one axis."""
    out = (size + stride - 1) // stride
    effective = (kernel - 1) * dilation + 1
    total = max((out - 1) * stride + effective - size, 0)
    return total // 2, total - total // 2


# ---- The plain reference computation -----------------------------------------------------------


def activate(x, act):
    if act == ACT_RELU:
        return np.maximum(x, 0)
    if act != ACT_NONE:
        raise SystemExit("unsupported fused activation %d" % act)
    return x


def pad_input(x, kh, kw, sh, sw, padding, dh=1, dw=1):
    """x: H x W x C; zero padding as the schema's SAME or VALID."""
    if padding == PAD_SAME:
        top, bottom = same_pads(x.shape[0], kh, sh, dh)
        left, right = same_pads(x.shape[1], kw, sw, dw)
        x = np.pad(x, ((top, bottom), (left, right), (0, 0)))
    return x


def kernel_taps(x, kh, kw, sh, sw, padding, dh, dw):
    """For every tap (i, j) of a kh x kw kernel, the input pixels it meets for each output pixel:
    an OH x OW x C view of x (H x W x C) padded as the schema says."""
    x = pad_input(x, kh, kw, sh, sw, padding, dh, dw).astype(np.float64)
    oh = (x.shape[0] - ((kh - 1) * dh + 1)) // sh + 1
    ow = (x.shape[1] - ((kw - 1) * dw + 1)) // sw + 1
    for i in range(kh):
        for j in range(kw):
            yield i, j, x[i * dh : i * dh + sh * (oh - 1) + 1 : sh, j * dw : j * dw + sw * (ow - 1) + 1 : sw, :]


def conv2d(x, w, b, sh, sw, padding, dh=1, dw=1):
    """x: H x W x Cin; w: Cout x kh x kw x Cin; each output is the sum of the window times the
    kernel, plus the bias."""
    out = 0
    for i, j, taps in kernel_taps(x, w.shape[1], w.shape[2], sh, sw, padding, dh, dw):
        out = out + taps @ w[:, i, j, :].astype(np.float64).T
    return out + b


def depthwise(x, w, b, sh, sw, padding, dh=1, dw=1):
    """x: H x W x C; w: 1 x kh x kw x C (multiplier 1): each channel with its own kernel."""
    out = 0
    for i, j, taps in kernel_taps(x, w.shape[1], w.shape[2], sh, sw, padding, dh, dw):
        out = out + taps * w[0, i, j, :]
    return out + b


def average_pool(x, fh, fw, sh, sw, padding):
    """Averages over the window's pixels inside the picture (padding is not counted)."""
    if padding == PAD_SAME:
        top, _ = same_pads(x.shape[0], fh, sh)
        left, _ = same_pads(x.shape[1], fw, sw)
        oh = (x.shape[0] + sh - 1) // sh
        ow = (x.shape[1] + sw - 1) // sw
    else:
        top = left = 0
        oh = (x.shape[0] - fh) // sh + 1
        ow = (x.shape[1] - fw) // sw + 1
    out = np.zeros((oh, ow, x.shape[2]))
    for y in range(oh):
        for xx in range(ow):
            y0, x0 = y * sh - top, xx * sw - left
            win = x[max(y0, 0) : min(y0 + fh, x.shape[0]), max(x0, 0) : min(x0 + fw, x.shape[1]), :]
            out[y, xx] = win.reshape(-1, x.shape[2]).mean(axis=0)
    return out


def resize_bilinear(x, oh, ow, align_corners, half_pixel):
    ih, iw = x.shape[0], x.shape[1]

    def source(i, n):
        if align_corners and n > 1:
            scale = (i - 1) / (n - 1)
            return np.arange(n) * scale
        scale = i / n
        if half_pixel:
            return np.maximum((np.arange(n) + 0.5) * scale - 0.5, 0)
        return np.arange(n) * scale

    ys = source(ih, oh)
    xs = source(iw, ow)
    y0 = np.floor(ys).astype(int)
    x0 = np.floor(xs).astype(int)
    y1 = np.minimum(y0 + 1, ih - 1)
    x1 = np.minimum(x0 + 1, iw - 1)
    fy = (ys - y0)[:, None, None]
    fx = (xs - x0)[None, :, None]
    top = x[y0][:, x0] * (1 - fx) + x[y0][:, x1] * fx
    bottom = x[y1][:, x0] * (1 - fx) + x[y1][:, x1] * fx
    return top * (1 - fy) + bottom * fy


def transpose_conv(x, w, b, sh, sw, padding):
    """x: H x W x Cin; w: Cout x kh x kw x Cin. Every input pixel adds the kernel, scaled by it, at
    its place times the stride; the SAME padding then keeps H*sh x W*sw from the middle."""
    cout, kh, kw, cin = w.shape
    ih, iw = x.shape[0], x.shape[1]
    full = np.zeros(((ih - 1) * sh + kh, (iw - 1) * sw + kw, cout))
    xd = x.astype(np.float64)
    for i in range(kh):
        for j in range(kw):
            full[i : i + sh * (ih - 1) + 1 : sh, j : j + sw * (iw - 1) + 1 : sw, :] += xd @ w[:, i, j, :].astype(np.float64).T
    if padding == 1:  # same
        oh, ow = ih * sh, iw * sw
    else:
        oh, ow = full.shape[0], full.shape[1]
    top = (full.shape[0] - oh) // 2
    left = (full.shape[1] - ow) // 2
    return full[top : top + oh, left : left + ow, :] + b


def reference(model, image):
    """The model's output for one NHWC input, layer by layer in float64."""
    values = {model.inputs[0]: image[0].astype(np.float64)}

    def value(i):
        if i in values:
            return values[i]
        c = model.constant(i)
        if c is None:
            raise SystemExit("tensor %d is used before it is computed" % i)
        # Values here are H x W x C: a constant over NHWC loses its batch dimension.
        return (c[0] if c.ndim == 4 else c).astype(np.float64)

    for op in model.ops:
        if op.code == DEQUANTIZE:
            continue  # constants are read through model.constant()
        if op.code == CONV_2D:
            o = conv_options(op)
            w = model.constant(op.inputs[1])
            b = model.constant(op.inputs[2]) if len(op.inputs) > 2 and op.inputs[2] >= 0 else 0
            y = conv2d(value(op.inputs[0]), w, b, o["stride_h"], o["stride_w"], o["padding"], o["dil_h"], o["dil_w"])
            y = activate(y, o["act"])
        elif op.code == DEPTHWISE_CONV_2D:
            o = depthwise_options(op)
            w = model.constant(op.inputs[1])
            b = model.constant(op.inputs[2]) if len(op.inputs) > 2 and op.inputs[2] >= 0 else 0
            if w.shape[3] != value(op.inputs[0]).shape[2]:
                raise SystemExit("depth-wise convolutions with a multiplier are not handled")
            y = depthwise(value(op.inputs[0]), w, b, o["stride_h"], o["stride_w"], o["padding"], o["dil_h"], o["dil_w"])
            y = activate(y, o["act"])
        elif op.code in (ADD, MUL):
            a, c = value(op.inputs[0]), value(op.inputs[1])
            y = a + c if op.code == ADD else a * c
            y = activate(y, act_options(op)["act"])
        elif op.code == AVERAGE_POOL_2D:
            o = pool_options(op)
            y = activate(average_pool(value(op.inputs[0]), o["filter_h"], o["filter_w"], o["stride_h"], o["stride_w"], o["padding"]), o["act"])
        elif op.code == MEAN:
            mean_axes(model, op)
            y = value(op.inputs[0]).mean(axis=(0, 1), keepdims=True)
        elif op.code == HARD_SWISH:
            x = value(op.inputs[0])
            y = x * np.clip(x + 3, 0, 6) / 6
        elif op.code == RELU:
            y = np.maximum(value(op.inputs[0]), 0)
        elif op.code == LOGISTIC:
            with np.errstate(over="ignore"):  # exp overflows to infinity for very negative inputs: 0
                y = 1 / (1 + np.exp(-value(op.inputs[0])))
        elif op.code == RESIZE_BILINEAR:
            size = model.constant(op.inputs[1])
            o = resize_options(op)
            y = resize_bilinear(value(op.inputs[0]), int(size[0]), int(size[1]), o["align_corners"], o["half_pixel"])
        elif op.code == CUSTOM:
            o = transpose_bias_options(op)
            w = model.constant(op.inputs[1])
            b = model.constant(op.inputs[2])
            y = transpose_conv(value(op.inputs[0]), w, b, o["stride_h"], o["stride_w"], o["padding"])
        values[op.outputs[0]] = y
    return values[model.outputs[0]][None].astype(np.float32)


def depthwise_tiles(kernel_hw, in_hw, out_hw, strides, dilations, pads):
    """How a depth-wise convolution with a kernel larger than 3 x 3 is written as the sum of 3 x 3
    ones over shifted windows of its input, or None to keep it whole. OpenCV 4.6 runs 3 x 3 depth-wise
    convolutions on a vectorised path and larger ones element by element, several times slower.
    Along each axis the kernel is cut into 3-tap tiles starting at 0, 3, ... and a last one ending at
    the kernel's end; taps that an earlier tile holds are zero in a later one. A tile starting at tap
    t reads the input as if the padding before it were t smaller: the split is made only when every
    tile's padding stays 0 or more, so that each convolution carries its own and the input is read as
    it is (cropping it first costs about what the split saves). Each tile is ((its first tap, the
    first tap it holds) along the height, the same along the width, its convolution's ONNX pads)."""
    if max(kernel_hw) <= 3 or min(kernel_hw) < 3 or max(dilations) > 1:
        return None

    def cut(k):
        starts = list(range(0, k - 3, 3)) + [max(k - 3, 0)]
        return [(t, max(starts[i - 1] + 3, t) if i else t) for i, t in enumerate(starts)]

    tiles = []
    for th in cut(kernel_hw[0]):
        for tw in cut(kernel_hw[1]):
            top, left = pads[0] - th[0], pads[1] - tw[0]
            # A tile reads (outputs - 1) * stride + 3 rows from its first.
            bottom = (out_hw[0] - 1) * strides[0] + 3 - in_hw[0] - top
            right = (out_hw[1] - 1) * strides[1] + 3 - in_hw[1] - left
            if min(top, left, bottom, right) < 0:
                return None
            tiles.append((th, tw, [top, left, bottom, right]))
    return tiles


# ---- The ONNX graph ----------------------------------------------------------------------------


def convert(model, path):
    import onnx
    from onnx import TensorProto, helper, numpy_helper

    nodes, inits = [], []
    names = {}

    def name(i):
        return names.get(i, "t%d" % i)

    def constant(arr, label):
        inits.append(numpy_helper.from_array(np.ascontiguousarray(arr), label))
        return label

    def activation(out, act, tag):
        if act == ACT_NONE:
            return out
        y = out + "_" + tag
        if act == ACT_RELU:
            nodes.append(helper.make_node("Relu", [out], [y]))
        else:
            raise SystemExit("unsupported fused activation %d" % act)
        return y

    def padded(shape_hw, kh, kw, sh, sw, padding, dh=1, dw=1):
        """ONNX's pads for the schema's SAME (explicit, as TensorFlow splits them) or VALID."""
        if padding != PAD_SAME:
            return [0, 0, 0, 0]
        top, bottom = same_pads(shape_hw[0], kh, sh, dh)
        left, right = same_pads(shape_hw[1], kw, sw, dw)
        return [top, left, bottom, right]

    def conv_padding(pads, padding, dilations):
        """A convolution's padding attributes: its explicit pads, or, for the schema's SAME with more
        padding after than before (as TensorFlow splits an odd total) and no dilation, ONNX's
        SAME_UPPER, which pads the same way. OpenCV reads uneven explicit pads as a padding layer of
        its own, a copy of the input, and SAME_UPPER as the convolution's own uneven borders."""
        if padding == PAD_SAME and max(dilations) == 1 and (pads[0], pads[1]) != (pads[2], pads[3]):
            return {"auto_pad": "SAME_UPPER"}
        return {"pads": pads}

    def depthwise_in_tiles(x, w, b, tiles, strides, out):
        """The depth-wise convolution as the sum of its 3 x 3 tiles (see depthwise_tiles)."""
        kernel, c = w[0].transpose(2, 0, 1), w.shape[3]  # C x kh x kw
        parts = []
        for (t_h, from_h), (t_w, from_w), tile_pads in tiles:
            part = "%s_t%d_%d" % (out, t_h, t_w)
            taps = np.zeros((c, 1, 3, 3), np.float32)
            taps[:, 0, from_h - t_h :, from_w - t_w :] = kernel[:, from_h : t_h + 3, from_w : t_w + 3]
            ins = [x, constant(taps, part + "_w")]
            if b is not None and not parts:
                ins.append(constant(b, part + "_b"))
            nodes.append(helper.make_node("Conv", ins, [part], kernel_shape=[3, 3], group=c,
                                          strides=strides, pads=tile_pads))
            parts.append(part)
        nodes.append(helper.make_node("Sum", parts, [out]))

    def finish(op, out, act):
        final = activation(out, act, "act")
        names[op.outputs[0]] = final
        return final

    in_t = model.tensors[model.inputs[0]]
    out_t = model.tensors[model.outputs[0]]
    in_nhwc = in_t.shape
    # Everything inside runs in NCHW, the input included.
    names[model.inputs[0]] = "input"

    def shape_of(i):
        return model.tensors[i].shape  # NHWC

    def convolution(op, x, hw, out):
        """A CONV_2D over the input named x, of height and width hw, without its fused activation."""
        o = conv_options(op)
        w = model.constant(op.inputs[1]).astype(np.float32)  # O x kh x kw x I
        ins = [x, constant(w.transpose(0, 3, 1, 2), out + "_w")]
        if len(op.inputs) > 2 and op.inputs[2] >= 0:
            ins.append(constant(model.constant(op.inputs[2]).astype(np.float32), out + "_b"))
        pads = padded(hw, w.shape[1], w.shape[2], o["stride_h"], o["stride_w"], o["padding"], o["dil_h"], o["dil_w"])
        nodes.append(helper.make_node("Conv", ins, [out], kernel_shape=list(w.shape[1:3]),
                                      strides=[o["stride_h"], o["stride_w"]], dilations=[o["dil_h"], o["dil_w"]],
                                      **conv_padding(pads, o["padding"], [o["dil_h"], o["dil_w"]])))

    # A bilinear resize whose only reader is a 1 x 1 convolution: the two commute (the resize mixes
    # neighbouring pixels with weights that sum to 1, the convolution mixes channels pixel by pixel,
    # its bias included), so the convolution is made first, on the smaller picture, and the resize
    # then has the convolution's channels to scale (in these networks far fewer than its input's).
    readers = {}
    for op in model.ops:
        for i in op.inputs:
            readers.setdefault(i, []).append(op)
    convolution_first = {}  # the resize's index: the convolution
    for k, op in enumerate(model.ops):
        after = readers.get(op.outputs[0], [])
        if op.code != RESIZE_BILINEAR or op.outputs[0] in model.outputs or len(after) != 1:
            continue
        conv = after[0]
        if conv.code == CONV_2D and conv.inputs[0] == op.outputs[0]:
            o = conv_options(conv)
            if tuple(model.constant(conv.inputs[1]).shape[1:3]) == (1, 1) and o["stride_h"] == o["stride_w"] == 1:
                convolution_first[k] = conv
    made_early = set(id(conv) for conv in convolution_first.values())

    for k, op in enumerate(model.ops):
        out = "n%d" % k
        if op.code == DEQUANTIZE or id(op) in made_early:
            continue
        if op.code == CONV_2D:
            convolution(op, name(op.inputs[0]), shape_of(op.inputs[0])[1:3], out)
            finish(op, out, conv_options(op)["act"])
        elif op.code == DEPTHWISE_CONV_2D:
            o = depthwise_options(op)
            w = model.constant(op.inputs[1]).astype(np.float32)  # 1 x kh x kw x C
            c = w.shape[3]
            if c != shape_of(op.inputs[0])[3]:
                raise SystemExit("depth-wise convolutions with a multiplier are not handled")
            b = None
            if len(op.inputs) > 2 and op.inputs[2] >= 0:
                b = model.constant(op.inputs[2]).astype(np.float32)
            hw = shape_of(op.inputs[0])[1:3]
            pads = padded(hw, w.shape[1], w.shape[2], o["stride_h"], o["stride_w"], o["padding"], o["dil_h"],
                          o["dil_w"])
            strides = [o["stride_h"], o["stride_w"]]
            tiles = depthwise_tiles(w.shape[1:3], hw, shape_of(op.outputs[0])[1:3], strides,
                                    [o["dil_h"], o["dil_w"]], pads)
            if tiles:
                depthwise_in_tiles(name(op.inputs[0]), w, b, tiles, strides, out)
            else:
                ins = [name(op.inputs[0]), constant(w.transpose(3, 0, 1, 2), out + "_w")]
                if b is not None:
                    ins.append(constant(b, out + "_b"))
                nodes.append(helper.make_node("Conv", ins, [out], kernel_shape=list(w.shape[1:3]), group=c,
                                              strides=[o["stride_h"], o["stride_w"]],
                                              dilations=[o["dil_h"], o["dil_w"]],
                                              **conv_padding(pads, o["padding"], [o["dil_h"], o["dil_w"]])))
            finish(op, out, o["act"])
        elif op.code in (ADD, MUL):
            ins = []
            for i in op.inputs[:2]:
                if i in names or i == model.inputs[0]:
                    ins.append(name(i))
                else:
                    c = model.constant(i).astype(np.float32)
                    # A constant broadcast over NHWC becomes one over NCHW.
                    if c.ndim == 4:
                        c = c.transpose(0, 3, 1, 2)
                    elif c.ndim == 1 and c.size > 1:
                        c = c.reshape(1, -1, 1, 1)
                    ins.append(constant(c, "%s_c%d" % (out, len(ins))))
            nodes.append(helper.make_node("Add" if op.code == ADD else "Mul", ins, [out]))
            finish(op, out, act_options(op)["act"])
        elif op.code == AVERAGE_POOL_2D:
            o = pool_options(op)
            hw = shape_of(op.inputs[0])[1:3]
            if o["filter_h"] == hw[0] and o["filter_w"] == hw[1] and o["padding"] == PAD_VALID:
                nodes.append(helper.make_node("GlobalAveragePool", [name(op.inputs[0])], [out]))
            else:
                nodes.append(helper.make_node("AveragePool", [name(op.inputs[0])], [out],
                                              kernel_shape=[o["filter_h"], o["filter_w"]],
                                              strides=[o["stride_h"], o["stride_w"]], count_include_pad=0,
                                              pads=padded(hw, o["filter_h"], o["filter_w"], o["stride_h"],
                                                          o["stride_w"], o["padding"])))
            finish(op, out, o["act"])
        elif op.code == MEAN:
            mean_axes(model, op)
            nodes.append(helper.make_node("GlobalAveragePool", [name(op.inputs[0])], [out]))
            names[op.outputs[0]] = out
        elif op.code == HARD_SWISH:
            # x * relu6(x + 3) / 6 = x * HardSigmoid(x) with slope 1/6 and offset 1/2.
            x = name(op.inputs[0])
            nodes.append(helper.make_node("HardSigmoid", [x], [out + "_g"], alpha=1 / 6, beta=0.5))
            nodes.append(helper.make_node("Mul", [x, out + "_g"], [out]))
            names[op.outputs[0]] = out
        elif op.code in (RELU, LOGISTIC):
            x = name(op.inputs[0])
            if op.code == RELU:
                nodes.append(helper.make_node("Relu", [x], [out]))
            else:
                nodes.append(helper.make_node("Sigmoid", [x], [out]))
            names[op.outputs[0]] = out
        elif op.code == RESIZE_BILINEAR:
            size = model.constant(op.inputs[1])
            o = resize_options(op)
            n, h, w, c = shape_of(op.inputs[0])
            source = name(op.inputs[0])
            conv = convolution_first.get(k)
            if conv is not None:
                source = out + "_first"
                convolution(conv, name(op.inputs[0]), [h, w], source)
                c = shape_of(conv.outputs[0])[3]
            mode = "align_corners" if o["align_corners"] else ("half_pixel" if o["half_pixel"] else "asymmetric")
            sizes = constant(np.array([n, c, int(size[0]), int(size[1])], np.int64), out + "_size")
            empty = np.zeros([0], np.float32)
            roi, scales = constant(empty, out + "_roi"), constant(empty, out + "_scales")
            nodes.append(helper.make_node("Resize", [source, roi, scales, sizes], [out], mode="linear",
                                          coordinate_transformation_mode=mode))
            if conv is not None:
                finish(conv, out, conv_options(conv)["act"])
            else:
                names[op.outputs[0]] = out
        elif op.code == CUSTOM:
            # The transposed convolution with bias: ONNX's ConvTranspose, whose weights are
            # I x O x kh x kw, with the SAME output size asked for explicitly.
            o = transpose_bias_options(op)
            w = model.constant(op.inputs[1]).astype(np.float32)  # O x kh x kw x I
            b = model.constant(op.inputs[2]).astype(np.float32)
            ih, iw = shape_of(op.inputs[0])[1:3]
            kh, kw = w.shape[1], w.shape[2]
            full_h, full_w = (ih - 1) * o["stride_h"] + kh, (iw - 1) * o["stride_w"] + kw
            if o["padding"] == 1:
                oh, ow = ih * o["stride_h"], iw * o["stride_w"]
            else:
                oh, ow = full_h, full_w
            top, left = (full_h - oh) // 2, (full_w - ow) // 2
            pads = [top, left, full_h - oh - top, full_w - ow - left]
            if w.shape[0] == 1 and (kh, kw) == (o["stride_h"], o["stride_w"]) and not any(pads):
                # One output channel from windows that neither overlap nor leave gaps, as a mask's last
                # layer has: each input pixel gives its own kh x kw block of output pixels. That is a
                # 1 x 1 convolution to kh * kw channels, whose planes are then interleaved (a 4-D
                # transpose between two reshapes): OpenCV runs it about twice as fast as its
                # transposed convolution.
                nodes.append(helper.make_node("Conv", [name(op.inputs[0]), constant(w.reshape(kh * kw, -1, 1, 1), out + "_w"),
                                                       constant(np.repeat(b, kh * kw), out + "_b")],
                                              [out + "_blocks"], kernel_shape=[1, 1]))
                nodes.append(helper.make_node("Reshape", [out + "_blocks", constant(np.array([kh, kw, ih, iw], np.int64),
                                                                                   out + "_planes")], [out + "_split"]))
                nodes.append(helper.make_node("Transpose", [out + "_split"], [out + "_placed"], perm=[2, 0, 3, 1]))
                nodes.append(helper.make_node("Reshape", [out + "_placed", constant(np.array([1, 1, oh, ow], np.int64),
                                                                                   out + "_shape")], [out]))
                names[op.outputs[0]] = out
                continue
            nodes.append(helper.make_node("ConvTranspose", [name(op.inputs[0]), constant(w.transpose(3, 0, 1, 2), out + "_w"),
                                                             constant(b, out + "_b")], [out],
                                          kernel_shape=[kh, kw], strides=[o["stride_h"], o["stride_w"]], pads=pads))
            names[op.outputs[0]] = out

    n, h, w, c = in_nhwc
    on, oh, ow, oc = out_t.shape
    graph = helper.make_graph(
        nodes, "segmentation",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [n, c, h, w])],
        [helper.make_tensor_value_info(name(model.outputs[0]), TensorProto.FLOAT, [on, oc, oh, ow])],
        inits)
    m = helper.make_model(graph, producer_name="tflite-to-onnx", opset_imports=[helper.make_opsetid("", 11)])
    m.ir_version = 6
    onnx.checker.check_model(m)
    onnx.save(m, path)


def describe(model):
    for t in model.inputs:
        print("input", model.tensors[t].name, model.tensors[t].shape)
    for t in model.outputs:
        print("output", model.tensors[t].name, model.tensors[t].shape)
    for op in model.ops:
        print(op.name(), [model.tensors[i].shape if i >= 0 else None for i in op.inputs], "->",
              [model.tensors[i].shape for i in op.outputs])


def main(argv):
    if len(argv) >= 2 and argv[0] == "describe":
        describe(Model(argv[1]))
    elif len(argv) == 3 and argv[0] == "convert":
        convert(Model(argv[1]), argv[2])
    elif len(argv) == 4 and argv[0] == "reference":
        model = Model(argv[1])
        shape = model.tensors[model.inputs[0]].shape
        image = np.fromfile(argv[2], dtype="<f4")
        if image.size != np.prod(shape):
            raise SystemExit("the input holds %d values; the model takes %s" % (image.size, shape))
        reference(model, image.reshape(shape)).astype("<f4").tofile(argv[3])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
