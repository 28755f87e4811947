// The picture of one tree: a neutral background, a ground under the tree's lowest point, light
// from the sky and from a sun, and a camera that frames the tree. render.mjs loads this page in
// headless Chromium and reads the finished picture from window.tolvoRender.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';

const query = new URLSearchParams(location.search);
const width = Number(query.get('width')) || 800;
const height = Number(query.get('height')) || 800;
const azimuth = THREE.MathUtils.degToRad(Number(query.get('azimuth') ?? 30));
const elevation = THREE.MathUtils.degToRad(Number(query.get('elevation') ?? 8));
// The ground's height: a number, or the tree's lowest point when not given.
const groundHeight = query.has('ground') ? Number(query.get('ground')) : null;

async function render() {
  const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(1);
  renderer.setSize(width, height);
  renderer.outputColorSpace = THREE.SRGBColorSpace;
  renderer.toneMapping = THREE.ACESFilmicToneMapping;
  renderer.shadowMap.enabled = true;
  renderer.shadowMap.type = THREE.PCFSoftShadowMap;
  document.body.appendChild(renderer.domElement);

  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0xe6e8ea);

  const gltf = await new GLTFLoader().loadAsync('/model.glb');
  const tree = gltf.scene;
  tree.traverse((node) => {
    if (node.isMesh) {
      node.castShadow = true;
      node.receiveShadow = true;
    }
  });
  scene.add(tree);

  const box = new THREE.Box3().setFromObject(tree);
  if (box.isEmpty()) throw new Error('the file holds no geometry');
  const size = box.getSize(new THREE.Vector3());
  const center = box.getCenter(new THREE.Vector3());
  const extent = Math.max(size.x, size.y, size.z);
  // The ground fades into the background behind the tree, so the horizon shows no edge.
  scene.fog = new THREE.Fog(0xe6e8ea, extent * 4, extent * 14);

  // The ground: a disc far larger than the tree, at the height asked for, else at the tree's
  // lowest point.
  const ground = new THREE.Mesh(
    new THREE.CircleGeometry(extent * 20, 64),
    new THREE.MeshStandardMaterial({ color: 0xb8b3a7, roughness: 1 }));
  ground.rotation.x = -Math.PI / 2;
  ground.position.y = groundHeight ?? box.min.y;
  ground.receiveShadow = true;
  scene.add(ground);

  // Sky light from above, a little of the ground's colour from below, and a sun high on the
  // camera's left that casts shadows onto the ground and the tree itself.
  scene.add(new THREE.HemisphereLight(0xdde8f5, 0x8a8170, 1.6));
  const sun = new THREE.DirectionalLight(0xfff1dc, 2.6);
  const sunDirection = new THREE.Vector3(
    Math.sin(azimuth - 0.9), 1.3, Math.cos(azimuth - 0.9)).normalize();
  sun.position.copy(center).addScaledVector(sunDirection, extent * 2);
  sun.target.position.copy(center);
  sun.castShadow = true;
  sun.shadow.mapSize.set(2048, 2048);
  const reach = extent * 0.9;
  Object.assign(sun.shadow.camera, {
    left: -reach, right: reach, top: reach, bottom: -reach, near: extent * 0.1, far: extent * 4,
  });
  sun.shadow.bias = -0.0005;
  sun.shadow.normalBias = extent * 0.002;
  scene.add(sun, sun.target);

  // The camera: from the asked direction, as close as it can be while the tree (some
  // thousands of its points, spread over all of them) stays inside the middle 88% of the
  // picture, and then moved sideways and up or down so that the tree sits in the middle.
  const camera = new THREE.PerspectiveCamera(30, width / height, extent * 0.01, extent * 100);
  const direction = new THREE.Vector3(
    Math.sin(azimuth) * Math.cos(elevation), Math.sin(elevation), Math.cos(azimuth) * Math.cos(elevation));
  const samples = [];
  tree.updateMatrixWorld(true);
  tree.traverse((node) => {
    const position = node.isMesh && node.geometry.getAttribute('position');
    if (!position) return;
    const step = Math.max(1, Math.floor(position.count / 4000));
    for (let i = 0; i < position.count; i += step) {
      samples.push(new THREE.Vector3().fromBufferAttribute(position, i).applyMatrix4(node.matrixWorld));
    }
  });
  const target = center.clone();
  const span = (distance) => {
    camera.position.copy(target).addScaledVector(direction, distance);
    camera.lookAt(target);
    camera.updateMatrixWorld();
    const low = new THREE.Vector2(Infinity, Infinity), high = new THREE.Vector2(-Infinity, -Infinity);
    for (const sample of samples) {
      const p = sample.clone().project(camera);
      low.min(p);
      high.max(p);
    }
    return { low, high };
  };
  const fits = (distance) => {
    const { low, high } = span(distance);
    return high.x - low.x <= 1.76 && high.y - low.y <= 1.76;
  };
  let near = extent * 0.05, far = extent * 50;
  for (let round = 0; round < 3; round++) {
    near = extent * 0.05;
    for (let i = 0; i < 40; i++) {
      const middle = (near + far) / 2;
      if (fits(middle)) far = middle;
      else near = middle;
    }
    // Centre the tree's picture: move the point looked at by the offset of its middle.
    const { low, high } = span(far);
    const middle = new THREE.Vector3((low.x + high.x) / 2, (low.y + high.y) / 2, 0.5).unproject(camera);
    const ahead = new THREE.Vector3(0, 0, 0.5).unproject(camera);
    target.add(middle.sub(ahead).multiplyScalar(target.distanceTo(camera.position) / ahead.distanceTo(camera.position)));
    far *= 1.5;
  }
  for (let i = 0; i < 40; i++) {
    const middle = (near + far) / 2;
    if (fits(middle)) far = middle;
    else near = middle;
  }
  span(far);
  camera.far = far + extent * 20;
  camera.updateProjectionMatrix();

  renderer.render(scene, camera);
  return {
    png: renderer.domElement.toDataURL('image/png'),
    size: size.toArray(),
    min: box.min.toArray(),
  };
}

render().then(
  (result) => { window.tolvoRender = { done: true, ...result }; },
  (error) => { window.tolvoRender = { done: true, error: String(error && error.message || error) }; });
