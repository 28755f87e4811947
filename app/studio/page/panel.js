// The parameter panel, made from the description the server lists: a collapsible section for
// every group, a row for every parameter with its label and its help as the tooltip. Angles
// are shown and typed in degrees; a value outside its range, or a fraction where a whole
// number is wanted, is refused at the field and not applied.

const DEGREES = 180 / Math.PI;

export function isAngle(p) { return p.unit === 'degree'; }

// A stored value (radians for angles) as the panel shows it.
export function shown(p, value) {
  if (value === null || value === undefined) return value;
  if (isAngle(p) && typeof value === 'number') return tidy(value * DEGREES);
  if (p.type === 'real' && typeof value === 'number') return tidy(value);
  return value;
}

// Numbers without the noise of a conversion or of single precision, to the seven digits a
// stored real holds: 42 rather than 42.00000000000001 or 42.0000011688, 0.7 rather than
// 0.699999988079071.
export function tidy(x) { return Number(x.toPrecision(7)); }

function bounds(p) {
  const min = p.min === null ? null : shown(p, p.min);
  const max = p.max === null ? null : shown(p, p.max);
  return { min, max };
}

// The slider covers the whole range where that is a useful span, else a span around the
// default that grows when a typed value lies beyond it; the number field takes the whole range.
function sliderSpan(p, fallback) {
  const { min, max } = bounds(p);
  const wide = p.type === 'long' ? max - min > 200 : max - min > 40 && !isAngle(p);
  if (!wide) return { lo: min, hi: max };
  const base = Math.abs(fallback || 0);
  const hi = Math.min(max, Math.max(min + (p.type === 'long' ? 20 : 1), base * 4, p.type === 'long' ? 20 : 1));
  return { lo: min, hi };
}

// What is wrong with `text` as a value of `p`, or null.
export function refusal(p, text) {
  if (text.trim() === '') return 'a value is needed';
  const v = Number(text);
  if (!Number.isFinite(v)) return `${text} is not a number`;
  if (p.type === 'long' && !Number.isInteger(v)) return `${p.name} takes a whole number`;
  const { min, max } = bounds(p);
  if ((min !== null && v < min) || (max !== null && v > max))
    return `${p.name} takes a value from ${min} to ${max}${isAngle(p) ? '°' : ''}`;
  return null;
}

export class Panel {
  // `onChange(name, value, final)`: a user's change, in shown units; final when the change is
  // complete (a slider let go, a field confirmed), which is when it enters the history.
  constructor(form, groups, params, onChange) {
    this.rows = new Map();
    this.params = params;
    for (const g of groups) {
      const members = params.filter((p) => p.group === g.key);
      if (members.length === 0) continue;
      const details = document.createElement('details');
      details.open = true;
      details.dataset.group = g.key;
      const summary = document.createElement('summary');
      summary.textContent = g.label;
      details.append(summary);
      for (const p of members) details.append(this.row(p, onChange));
      form.append(details);
    }
    form.addEventListener('submit', (e) => e.preventDefault());
  }

  row(p, onChange) {
    const row = document.createElement('div');
    row.className = 'row';
    row.dataset.name = p.name;
    row.title = `${p.help}\n(${p.name})`;
    const label = document.createElement('label');
    label.textContent = p.label;
    label.htmlFor = `p-${p.name}`;
    row.append(label);
    const entry = { p, row };
    this.rows.set(p.name, entry);

    if (p.type === 'bool') {
      row.classList.add('wide');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.id = `p-${p.name}`;
      box.addEventListener('change', () => onChange(p.name, box.checked, true));
      row.append(box);
      entry.set = (v) => { box.checked = Boolean(v); box.indeterminate = v === null || v === undefined; };
      entry.inputs = [box];
    } else if (p.read_only) {
      row.classList.add('wide');
      const holder = document.createElement('div');
      const count = p.type === 'vector' ? 3 : 1;
      if (count > 1) holder.className = 'vector';
      const fields = [];
      for (let i = 0; i < count; i++) {
        const f = document.createElement('input');
        f.type = 'text';
        f.readOnly = true;
        f.id = i === 0 ? `p-${p.name}` : `p-${p.name}-${i}`;
        holder.append(f);
        fields.push(f);
      }
      row.append(holder);
      entry.set = (v) => {
        if (Array.isArray(v)) v.forEach((x, i) => { fields[i].value = tidy(x); });
        else fields[0].value = v ?? '';
      };
      entry.inputs = fields;
    } else {
      const slider = document.createElement('input');
      slider.type = 'range';
      slider.tabIndex = -1;
      const field = document.createElement('input');
      field.type = 'number';
      field.step = 'any';
      field.id = `p-${p.name}`;
      const { min, max } = bounds(p);
      if (min !== null) field.min = min;
      if (max !== null) field.max = max;
      const span = sliderSpan(p, shown(p, p.default ?? p.fallback));
      slider.min = span.lo;
      slider.max = span.hi;
      slider.step = p.type === 'long' ? 1 : (span.hi - span.lo) / 1000;
      const note = document.createElement('div');
      note.className = 'note';
      note.hidden = true;
      const refuse = (why) => {
        field.classList.toggle('invalid', why !== null);
        note.hidden = why === null;
        note.textContent = why ?? '';
        field.setCustomValidity(why ?? '');
      };
      slider.addEventListener('input', () => {
        const v = p.type === 'long' ? Math.round(Number(slider.value)) : tidy(Number(slider.value));
        field.value = v;
        refuse(null);
        onChange(p.name, v, false);
      });
      slider.addEventListener('change', () => onChange(p.name, Number(field.value), true));
      const typed = (final) => {
        const why = refusal(p, field.value);
        refuse(why);
        if (why === null) {
          const v = Number(field.value);
          if (v > Number(slider.max)) slider.max = v;
          if (v < Number(slider.min)) slider.min = v;
          slider.value = v;
          onChange(p.name, v, final);
        }
      };
      field.addEventListener('input', () => typed(false));
      field.addEventListener('change', () => typed(true));
      if (p.name === 'TREE_SEED') {
        // A seed is a name for a variation, not an amount: a dice instead of a slider.
        const dice = document.createElement('button');
        dice.type = 'button';
        dice.className = 'dice';
        dice.textContent = '\u{1F3B2} New seed';
        dice.title = 'Grow another variation: a random seed';
        dice.addEventListener('click', () => {
          field.value = String(1 + Math.floor(Math.random() * 999999));
          typed(true);
        });
        entry.dice = dice;
        row.append(dice, field, note);
      } else {
        row.append(slider, field, note);
      }
      entry.set = (v) => {
        refuse(null);
        if (v === null || v === undefined) { field.value = ''; field.placeholder = 'fallback'; return; }
        if (v > Number(slider.max)) slider.max = v;
        if (v < Number(slider.min)) slider.min = v;
        slider.value = v;
        field.value = v;
      };
      entry.inputs = entry.dice ? [entry.dice, field] : [slider, field];
    }
    return row;
  }

  // Shows `values` (shown units; every parameter) and marks those that differ from the defaults.
  show(values, defaults) {
    for (const [name, entry] of this.rows) {
      if (entry.p.read_only) continue;
      entry.set(values[name]);
      entry.row.classList.toggle('changed', values[name] !== defaults[name]);
    }
  }

  // The read-only parameters as the last build wrote them.
  showBuilt(info) {
    const put = (name, v) => { const e = this.rows.get(name); if (e && v !== undefined) e.set(v); };
    put('TREE_VERSION', info.version);
    if (info.box) { put('TREE_BBOX_MIN', info.box.min); put('TREE_BBOX_MAX', info.box.max); }
  }

  // Greys out the controls the object answers are not in use now.
  enable(enabling) {
    for (const [name, entry] of this.rows) {
      const on = enabling[name] !== false;
      entry.row.classList.toggle('disabled', !on);
      entry.row.dataset.enabled = String(on);
      if (!entry.p.read_only) for (const input of entry.inputs) input.disabled = !on;
    }
  }
}
