# The gameplay scene as written by peer_scene_export, drawn by the peer engine in its window, timed per frame:
#   godot3 --path bench/peer/draw -s peer_draw.gd scene=DIR assets=DIR [frames=300] [warmup=60] [rounds=1]
#          [shot=FILE.png] [lighting=vertex|pixel]
# Builds every object as a MeshInstance of its own (meshes shared where objects share them) with one
# material per texture and see-through kind, a Camera where ours is, one shadowing DirectionalLight
# (one orthogonal map over our shadow distance), ambient light, a gradient sky and depth fog. Then lets
# `warmup` frames pass and prints, per round, "peer draw <ms per frame>": the wall time of `frames`
# whole frames (its main loop, the 3D frame, the scaling pass and the buffer swap, which on a software
# renderer waits for the frame) divided by their number. Before the rounds it prints "peer renderer
# <GL renderer>" and "peer frame <objects> <vertices> <draw calls>" as the peer counts them in one frame.
# lighting=vertex (the default) lights per vertex as our renderer does; pixel is the peer's own default.
extends SceneTree

var scene_dir = ""
var assets_dir = ""
var frames = 300
var warmup = 60
var rounds = 1
var shot = ""
var vertex_lighting = true

var frame = 0
var started = 0
var rounds_done = 0
var textures = {}
var materials = {}


func _init():
	for a in OS.get_cmdline_args():
		var kv = a.split("=", true, 1)
		if kv.size() != 2:
			continue
		match kv[0]:
			"scene":
				scene_dir = kv[1]
			"assets":
				assets_dir = kv[1]
			"frames":
				frames = int(kv[1])
			"warmup":
				warmup = int(kv[1])
			"rounds":
				rounds = int(kv[1])
			"shot":
				shot = kv[1]
			"lighting":
				vertex_lighting = kv[1] != "pixel"
	OS.vsync_enabled = false
	Engine.target_fps = 0
	if not build():
		quit(1)


func vec3(a):
	return Vector3(a[0], a[1], a[2])


func color(a):
	return Color(a[0], a[1], a[2], a[3])


func texture(name):
	if textures.has(name):
		return textures[name]
	var img = Image.new()
	var t = null
	if img.load(assets_dir + "/textures/" + name + ".png") == OK:
		t = ImageTexture.new()
		t.create_from_image(img, Texture.FLAGS_DEFAULT)
	else:
		printerr("no texture ", name)
	textures[name] = t
	return t


func material(names, layer, glass):
	var key = "%d %s" % [layer, glass]
	if materials.has(key):
		return materials[key]
	var m = SpatialMaterial.new()
	m.vertex_color_use_as_albedo = true
	m.flags_vertex_lighting = vertex_lighting
	m.params_diffuse_mode = SpatialMaterial.DIFFUSE_LAMBERT
	m.params_specular_mode = SpatialMaterial.SPECULAR_DISABLED
	m.roughness = 1.0
	if layer >= 0:
		m.albedo_texture = texture(names[layer])
		# Our textures are detail around mid grey over the object's colour.
		m.albedo_color = Color(2, 2, 2, 1)
	if glass:
		m.flags_transparent = true
	materials[key] = m
	return m


func read_floats(f, n):
	var out = []
	out.resize(n)
	for i in range(n):
		out[i] = f.get_float()
	return out


func build_mesh(f, desc, names):
	var mesh = ArrayMesh.new()
	for s in desc["surfaces"]:
		var nv = int(s["vertices"])
		var ni = int(s["indices"])
		f.seek(int(s["offset"]))
		var p = read_floats(f, nv * 3)
		var n = read_floats(f, nv * 3)
		var c = read_floats(f, nv * 4)
		var positions = PoolVector3Array()
		var normals = PoolVector3Array()
		var colors = PoolColorArray()
		positions.resize(nv)
		normals.resize(nv)
		colors.resize(nv)
		for i in range(nv):
			positions[i] = Vector3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2])
			normals[i] = Vector3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2])
			colors[i] = Color(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3])
		var arrays = []
		arrays.resize(Mesh.ARRAY_MAX)
		arrays[Mesh.ARRAY_VERTEX] = positions
		arrays[Mesh.ARRAY_NORMAL] = normals
		arrays[Mesh.ARRAY_COLOR] = colors
		if s["uv"]:
			var u = read_floats(f, nv * 2)
			var uvs = PoolVector2Array()
			uvs.resize(nv)
			for i in range(nv):
				uvs[i] = Vector2(u[i * 2], u[i * 2 + 1])
			arrays[Mesh.ARRAY_TEX_UV] = uvs
		var indices = PoolIntArray()
		indices.resize(ni)
		for i in range(ni):
			indices[i] = f.get_32()
		arrays[Mesh.ARRAY_INDEX] = indices
		mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays)
		mesh.surface_set_material(mesh.get_surface_count() - 1, material(names, int(s["layer"]), s["glass"]))
	return mesh


func placement(m):
	return Transform(Basis(Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]), Vector3(m[8], m[9], m[10])),
		Vector3(m[12], m[13], m[14]))


func build():
	var jf = File.new()
	if jf.open(scene_dir + "/gameplay.json", File.READ) != OK:
		printerr("cannot read ", scene_dir, "/gameplay.json (write it with peer_scene_export)")
		return false
	var parsed = JSON.parse(jf.get_as_text())
	jf.close()
	if parsed.error != OK:
		printerr("gameplay.json: ", parsed.error_string)
		return false
	var doc = parsed.result
	var bf = File.new()
	if bf.open(scene_dir + "/gameplay.bin", File.READ) != OK:
		printerr("cannot read ", scene_dir, "/gameplay.bin")
		return false
	var names = doc["textures"]
	var meshes = []
	for desc in doc["meshes"]:
		meshes.append(build_mesh(bf, desc, names))
	bf.close()

	var world = Spatial.new()
	root.add_child(world)
	for o in doc["objects"]:
		var mi = MeshInstance.new()
		mi.mesh = meshes[int(o["mesh"])]
		mi.transform = placement(o["transform"])
		mi.cast_shadow = GeometryInstance.SHADOW_CASTING_SETTING_ON if o["casts"] else GeometryInstance.SHADOW_CASTING_SETTING_OFF
		world.add_child(mi)

	var cam = doc["camera"]
	var camera = Camera.new()
	camera.transform = placement(cam["transform"])
	camera.keep_aspect = Camera.KEEP_HEIGHT
	camera.fov = cam["fov"]
	camera.near = cam["near"]
	camera.far = cam["far"]
	world.add_child(camera)
	camera.make_current()

	var sun = doc["sun"]
	var light = DirectionalLight.new()
	var towards = vec3(sun["towards"]).normalized()
	var up = Vector3.UP if abs(towards.y) < 0.99 else Vector3.BACK
	light.transform = Transform().looking_at(-towards, up)
	light.light_color = color(sun["color"])
	light.light_energy = sun["intensity"]
	light.shadow_enabled = true
	light.directional_shadow_mode = DirectionalLight.SHADOW_ORTHOGONAL
	light.directional_shadow_max_distance = sun["shadowDistance"]
	world.add_child(light)

	var env = Environment.new()
	var sky = doc["sky"]
	if sky["drawn"]:
		var ps = ProceduralSky.new()
		ps.sky_top_color = color(sky["zenith"])
		ps.sky_horizon_color = color(sky["horizon"])
		ps.ground_horizon_color = color(sky["horizon"])
		ps.ground_bottom_color = color(sky["horizon"])
		ps.sun_latitude = rad2deg(asin(clamp(-towards.y, -1, 1))) * -1
		ps.sun_longitude = rad2deg(atan2(towards.x, towards.z))
		ps.radiance_size = Sky.RADIANCE_SIZE_32
		env.background_mode = Environment.BG_SKY
		env.background_sky = ps
	else:
		env.background_mode = Environment.BG_COLOR
		env.background_color = color(sky["zenith"])
	env.ambient_light_color = color(doc["ambient"])
	env.ambient_light_energy = 1.0
	env.ambient_light_sky_contribution = 0.0
	var fog = doc["fog"]
	if fog["on"]:
		env.fog_enabled = true
		env.fog_color = color(fog["color"])
		env.fog_depth_enabled = true
		env.fog_depth_begin = fog["start"]
		env.fog_depth_end = fog["end"]
		env.fog_height_enabled = false
	env.tonemap_mode = Environment.TONE_MAPPER_LINEAR
	var we = WorldEnvironment.new()
	we.environment = env
	world.add_child(we)
	return true


func _idle(_delta):
	frame += 1
	if frame == 2:
		print("peer renderer ", VisualServer.get_video_adapter_name())
	if frame == warmup:
		print("peer frame %d %d %d" % [Performance.get_monitor(Performance.RENDER_OBJECTS_IN_FRAME),
			Performance.get_monitor(Performance.RENDER_VERTICES_IN_FRAME),
			Performance.get_monitor(Performance.RENDER_DRAW_CALLS_IN_FRAME)])
		if shot != "":
			var img = root.get_texture().get_data()
			img.flip_y()
			img.save_png(shot)
		started = OS.get_ticks_usec()
		return false
	if frame > warmup and (frame - warmup) % frames == 0:
		var now = OS.get_ticks_usec()
		print("peer draw %f" % ((now - started) / 1000.0 / frames))
		started = now
		rounds_done += 1
		if rounds_done >= rounds:
			quit()
			return true
	return false
