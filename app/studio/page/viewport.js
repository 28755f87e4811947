// The 3D view: the tree as the server's .glb has it (bark and leaf materials, leaves seen from
// both sides), a ground grid that takes the tree's shadow, sun and sky light, orbit, pan and
// zoom, a wireframe switch and framing.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';

export class Viewport {
  constructor(canvas) {
    this.canvas = canvas;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
    this.renderer.shadowMap.enabled = true;
    this.renderer.shadowMap.type = THREE.PCFSoftShadowMap;
    this.renderer.outputColorSpace = THREE.SRGBColorSpace;
    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0xb9d3e8);
    this.scene.fog = new THREE.Fog(0xb9d3e8, 2000, 8000);
    this.camera = new THREE.PerspectiveCamera(40, 1, 1, 20000);
    this.camera.position.set(500, 300, 500);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.enableDamping = false;
    this.controls.addEventListener('change', () => this.render());

    this.sky = new THREE.HemisphereLight(0xdfefff, 0x5a4a3a, 1.4);
    this.scene.add(this.sky);
    this.sun = new THREE.DirectionalLight(0xfff4e0, 2.2);
    this.sun.castShadow = true;
    this.sun.shadow.mapSize.set(2048, 2048);
    this.sun.shadow.bias = -0.0005;
    this.scene.add(this.sun, this.sun.target);

    this.ground = new THREE.Mesh(new THREE.PlaneGeometry(1, 1), new THREE.MeshStandardMaterial({ color: 0x8a9a78, roughness: 1 }));
    this.ground.rotation.x = -Math.PI / 2;
    this.ground.receiveShadow = true;
    this.scene.add(this.ground);
    this.grid = null;

    this.tree = null;
    this.wireframe = false;
    this.loader = new GLTFLoader();
    new ResizeObserver(() => this.resize()).observe(canvas.parentElement);
    this.resize();
  }

  resize() {
    const { clientWidth: w, clientHeight: h } = this.canvas.parentElement;
    if (w === 0 || h === 0) return;
    this.renderer.setSize(w, h, false);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
    this.render();
  }

  render() { this.renderer.render(this.scene, this.camera); }

  // Replaces the tree by the one in `glb` (an ArrayBuffer), framing it when `frame` (and the
  // first time); answers once it is drawn, with the milliseconds it took to read the file and
  // to draw.
  async show(glb, frame = false) {
    const started = performance.now();
    const gltf = await this.loader.parseAsync(glb, '');
    const parsed = performance.now();
    const tree = gltf.scene;
    tree.traverse((o) => {
      if (o.isMesh) {
        o.castShadow = true;
        o.receiveShadow = true;
        for (const m of [].concat(o.material)) m.wireframe = this.wireframe;
      }
    });
    const first = this.tree === null;
    if (this.tree) {
      this.scene.remove(this.tree);
      this.tree.traverse((o) => {
        if (o.isMesh) { o.geometry.dispose(); for (const m of [].concat(o.material)) m.dispose(); }
      });
    }
    this.tree = tree;
    this.scene.add(tree);
    this.box = new THREE.Box3().setFromObject(tree);
    this.stage();
    if (first || frame) this.frame();
    this.render();
    const rendered = performance.now();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    return { parse: parsed - started, render: rendered - parsed, frame: performance.now() - rendered };
  }

  // Ground, grid and sun sized to the tree, so that its shadow falls on the ground.
  stage() {
    const size = this.box.getSize(new THREE.Vector3());
    const centre = this.box.getCenter(new THREE.Vector3());
    const reach = Math.max(size.x, size.y, size.z, 1);
    const span = Math.pow(10, Math.ceil(Math.log10(reach * 3)));
    if (!this.grid || this.gridSpan !== span) {
      if (this.grid) { this.scene.remove(this.grid); this.grid.geometry.dispose(); }
      this.grid = new THREE.GridHelper(span, 20, 0x4a5a40, 0x6a7a5a);
      this.grid.position.y = 0.05;
      this.scene.add(this.grid);
      this.gridSpan = span;
      this.ground.scale.set(span * 4, span * 4, 1);
      this.scene.fog.near = span * 2;
      this.scene.fog.far = span * 8;
      this.camera.near = span / 2000;
      this.camera.far = span * 20;
      this.camera.updateProjectionMatrix();
    }
    this.ground.position.y = Math.min(0, this.box.min.y);
    const light = new THREE.Vector3(0.5, 1, 0.35).normalize().multiplyScalar(reach * 2);
    this.sun.position.copy(centre).add(light);
    this.sun.target.position.copy(centre);
    const cam = this.sun.shadow.camera;
    cam.left = cam.bottom = -reach;
    cam.right = cam.top = reach;
    cam.near = reach * 0.1;
    cam.far = reach * 4;
    cam.updateProjectionMatrix();
  }

  frame() {
    if (!this.box) return;
    const size = this.box.getSize(new THREE.Vector3());
    const centre = this.box.getCenter(new THREE.Vector3());
    const radius = Math.max(size.length() / 2, 1);
    const distance = radius / Math.sin(THREE.MathUtils.degToRad(this.camera.fov / 2));
    const direction = new THREE.Vector3(1, 0.35, 1.2).normalize();
    this.camera.position.copy(centre).addScaledVector(direction, distance);
    this.controls.target.copy(centre);
    this.controls.update();
    this.render();
  }

  setWireframe(on) {
    this.wireframe = on;
    this.tree?.traverse((o) => { if (o.isMesh) for (const m of [].concat(o.material)) m.wireframe = on; });
    this.render();
  }

  png() {
    this.render();
    return new Promise((resolve) => this.canvas.toBlob(resolve, 'image/png'));
  }
}
