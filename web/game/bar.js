// The pages' bar: on a narrow screen its controls fold into a menu opened by the Menu button
// (game.css decides when); a choice in the menu, or a tap on the picture, folds it again.
'use strict';

(() => {
  const toggle = document.getElementById('menu-toggle');
  const menu = document.getElementById('menu');
  if (!toggle || !menu) return;
  const open = (opened) => {
    menu.classList.toggle('open', opened);
    toggle.setAttribute('aria-expanded', opened ? 'true' : 'false');
  };
  toggle.addEventListener('click', () => open(!menu.classList.contains('open')));
  menu.addEventListener('click', (event) => { if (event.target.closest('button, a')) open(false); });
  const stage = document.getElementById('stage');
  if (stage) stage.addEventListener('pointerdown', () => open(false));
})();
