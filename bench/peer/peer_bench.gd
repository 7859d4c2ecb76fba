# The workloads of bench/sweep_bench.cpp for the peer engine, one workload and size per run:
#   godot3-server --path bench/peer --fixed-fps 60 -s peer_bench.gd workload=behaviours n=1000
#   (add rounds=K to run K rounds; bench/peer/run.sh runs one round per call, paired with ours)
# Prints one line per round: "peer <workload> <n> <nanoseconds per object>", each round the mean of its
# frames (or of its one pass), the statistic the benchmark library reports for ours.
extends SceneTree

var ROUNDS = 9
const FRAMES_PER_ROUND = 30
const WARMUP_FRAMES = 10

var workload = "behaviours"
var n = 1000
var frame = 0
var last = 0
var samples = []
var rounds_done = 0
var pointer_at = 0


func _init():
	for a in OS.get_cmdline_args():
		if a.begins_with("workload="):
			workload = a.substr(9, a.length() - 9)
		elif a.begins_with("n="):
			n = int(a.substr(2, a.length() - 2))
		elif a.begins_with("rounds="):
			ROUNDS = int(a.substr(7, a.length() - 7))


func script_of(source):
	var s = GDScript.new()
	s.source_code = source
	s.reload()
	return s


func report(ns_per_object):
	print("peer %s %d %f" % [workload, n, ns_per_object])


# ---- workloads measured per frame ----

func setup_plain():
	var idle = script_of("extends Node\nfunc _process(_d):\n\tpass\n")
	for i in range(n):
		var node = Node.new()
		node.set_script(idle)
		root.add_child(node)


func setup_behaviours():
	var idle = script_of("extends Node\nfunc _process(_d):\n\tpass\n")
	var ticker = script_of("extends Node\nvar every_frame = true\nfunc _ready():\n\tloop()\n" +
		"func loop():\n\twhile true:\n\t\tif every_frame:\n\t\t\tyield(get_tree(), \"idle_frame\")\n" +
		"\t\telse:\n\t\t\tyield(get_tree().create_timer(0.5), \"timeout\")\n")
	for i in range(n):
		var node = Node.new()
		node.set_script(idle)
		root.add_child(node)
	for i in range(n / 10):
		var node = Node.new()
		node.set_script(ticker)
		node.every_frame = i % 2 == 1
		root.add_child(node)


func setup_ui():
	var canvas = Control.new()
	canvas.rect_size = Vector2(1280, 720)
	root.add_child(canvas)
	var group = null
	for i in range(n):
		if i % 10 == 0:
			group = Control.new()
			group.rect_size = Vector2(400, 300)
			group.rect_position = Vector2(440, 210)
			canvas.add_child(group)
		var item = ColorRect.new()
		item.rect_position = Vector2(200 + (i % 10) * 30 - 150 - 12, 150 - 12)
		item.rect_size = Vector2(25, 25)
		group.add_child(item)


func setup_rays():
	var side = max(1, int(sqrt(n)))
	var shape = BoxShape.new()
	shape.extents = Vector3(1, 1, 1)
	for i in range(n):
		var body = StaticBody.new()
		var cs = CollisionShape.new()
		cs.shape = shape
		body.add_child(cs)
		body.translation = Vector3(3.0 * (i % side) - 100.0, 1, 3.0 * (i / side) - 100.0)
		root.add_child(body)
	var probe = Spatial.new()
	probe.set_script(script_of("extends Spatial\nvar hits = 0\nfunc _physics_process(_d):\n" +
		"\tvar space = get_world().direct_space_state\n\tfor i in range(10):\n" +
		"\t\tvar from = Vector3(-45.0 + 10.0 * i, 20, 3)\n" +
		"\t\tvar dir = Vector3(0.1, -1, 0.2).normalized()\n" +
		"\t\tif not space.intersect_ray(from, from + dir * 50).empty():\n\t\t\thits += 1\n"))
	root.add_child(probe)


# ---- workloads measured in one go ----

func run_transforms():
	var top = Spatial.new()
	top.translation = Vector3(1, 2, 3)
	root.add_child(top)
	var parents = []
	for p in range(10):
		var s = Spatial.new()
		s.translation = Vector3(p, 0, 0)
		s.rotation_degrees = Vector3(0, 10 * p, 0)
		top.add_child(s)
		parents.append(s)
	var leaves = []
	for i in range(n):
		var s = Spatial.new()
		s.translation = Vector3(0, 0, i % 100)
		parents[i % 10].add_child(s)
		leaves.append(s)
	var step = deg2rad(1)
	for r in range(ROUNDS + 1):
		var t0 = OS.get_ticks_usec()
		var sum = 0.0
		for s in leaves:
			s.rotate_y(step)
			var g = s.global_transform
			sum += g.origin.x + g.basis.get_rotation_quat().y
		var t1 = OS.get_ticks_usec()
		if r > 0:
			report((t1 - t0) * 1000.0 / n)


func build_ui_scene():
	var canvas = Control.new()
	canvas.name = "Canvas"
	var group = null
	for i in range(n):
		if i % 10 == 0:
			group = Control.new()
			group.name = "Group%d" % (i / 10)
			canvas.add_child(group)
			group.owner = canvas
		var item = ColorRect.new()
		item.name = "Item%d" % (i % 10)
		item.rect_position = Vector2(i % 10, 0)
		item.rect_size = Vector2(20, 20)
		item.color = Color("#F2A900")
		group.add_child(item)
		item.owner = canvas
	var packed = PackedScene.new()
	packed.pack(canvas)
	canvas.free()
	return packed


func run_load_teardown(teardown):
	var packed = build_ui_scene()
	for r in range(ROUNDS + 1):
		var t0 = OS.get_ticks_usec()
		var scene = packed.instance()
		root.add_child(scene)
		var t1 = OS.get_ticks_usec()
		scene.free()
		var t2 = OS.get_ticks_usec()
		if r > 0:
			report(((t2 - t1) if teardown else (t1 - t0)) * 1000.0 / n)


# The same 501 objects as bench/scene_load_bench's generated scene (a canvas with a script, 50 groups of 9
# buttons, each with its place, size and colour and its press connected to the canvas with an argument),
# saved as a file once; each round then reads and parses that file and builds and adds the objects. The
# extension picks the peer's text or binary form. Its script is a file of its own, loaded once (as our
# component types are compiled in).
func build_button_scene():
	var script = GDScript.new()
	script.source_code = "extends Control\nfunc load_level(_name):\n\tpass\n"
	ResourceSaver.save("user://bench_canvas.gd", script)
	var canvas = Control.new()
	canvas.name = "Canvas"
	canvas.set_script(load("user://bench_canvas.gd"))
	canvas.rect_size = Vector2(1280, 720)
	for g in range(50):
		var group = Control.new()
		group.name = "Group%d" % g
		canvas.add_child(group)
		group.owner = canvas
		for i in range(9):
			var item = Button.new()
			item.name = "Item%d" % i
			item.rect_position = Vector2(i * 10, 0)
			item.rect_size = Vector2(120, 60)
			item.self_modulate = Color("#F2A900")
			item.connect("pressed", canvas, "load_level", ["Store"], CONNECT_PERSIST)
			group.add_child(item)
			item.owner = canvas
	var packed = PackedScene.new()
	packed.pack(canvas)
	canvas.free()
	return packed


func run_file_load(extension):
	var path = "user://bench_load." + extension
	ResourceSaver.save(path, build_button_scene())
	for r in range(ROUNDS + 1):
		var t0 = OS.get_ticks_usec()
		var packed = ResourceLoader.load(path, "", true)
		var scene = packed.instance()
		root.add_child(scene)
		var t1 = OS.get_ticks_usec()
		if r > 0:
			report((t1 - t0) * 1000.0 / 501)
		scene.free()


# Returning true from here does not end the run in every build: done() quits explicitly.
func done():
	quit()
	return true


func _idle(_delta):
	frame += 1
	if frame == 1:
		match workload:
			"plain":
				setup_plain()
			"behaviours":
				setup_behaviours()
			"ui":
				setup_ui()
			"rays":
				setup_rays()
			"transforms":
				run_transforms()
				return done()
			"load":
				run_load_teardown(false)
				return done()
			"teardown":
				run_load_teardown(true)
				return done()
			"file_load_text":
				run_file_load("tscn")
				return done()
			"file_load_binary":
				run_file_load("scn")
				return done()
			_:
				print("unknown workload ", workload)
				return done()
		return false
	if workload == "ui":
		var ev = InputEventMouseMotion.new()
		ev.position = Vector2(100 + pointer_at % 50, 300)
		pointer_at += 1
		Input.parse_input_event(ev)
	var now = OS.get_ticks_usec()
	if frame > WARMUP_FRAMES:
		samples.append(now - last)
		if samples.size() == FRAMES_PER_ROUND:
			var total = 0
			for v in samples:
				total += v
			report(total * 1000.0 / FRAMES_PER_ROUND / n)
			samples.clear()
			rounds_done += 1
			if rounds_done == ROUNDS:
				return done()
	last = now
	return false
