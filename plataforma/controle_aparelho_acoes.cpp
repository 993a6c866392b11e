// Acting on the screen through the X test extension: the events reach
// whatever window is under the pointer or holds the keyboard, as a person's
// would.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "plataforma/controle_aparelho_linux.hpp"

namespace plataforma::controle_aparelho {
namespace {

using json = nlohmann::json;

void pausa(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct FecharDisplay {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};
using Tela = std::unique_ptr<Display, FecharDisplay>;

// A refused request of ours (a window that went away) must not end the program.
int ignorarErroX(Display*, XErrorEvent*) { return 0; }

Tela abrirTela() {
  if (sessao() != Sessao::x11) throw Recusa(std::string("Controle do aparelho indisponível."));
  Tela d(XOpenDisplay(nullptr));
  int evento = 0, erro = 0, maior = 0, menor = 0;
  if (!d || !XTestQueryExtension(d.get(), &evento, &erro, &maior, &menor))
    throw Recusa(std::string("Controle do aparelho indisponível."));
  return d;
}

json resposta(bool ok, std::string mensagem) { return {{"ok", ok}, {"mensagem", std::move(mensagem)}}; }

std::optional<int> inteiro(const json& args, const char* chave) {
  auto it = args.find(chave);
  if (it == args.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<int>();
  if (it->is_number_float() && std::isfinite(it->get<double>())) return static_cast<int>(std::lround(it->get<double>()));
  if (it->is_string()) {
    char* fim = nullptr;
    const std::string s = it->get<std::string>();
    const long v = std::strtol(s.c_str(), &fim, 10);
    if (!s.empty() && fim && *fim == '\0') return static_cast<int>(v);
  }
  return std::nullopt;
}

std::string texto(const json& args, const char* chave) {
  auto it = args.find(chave);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct Ponto {
  int x, y;
};

Ponto ponto(Display* d, const json& args, const char* cx, const char* cy) {
  const auto x = inteiro(args, cx), y = inteiro(args, cy);
  if (!x || !y) throw Recusa("Informe " + std::string(cx) + " e " + cy + " em pixels da tela.");
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  if (*x < 0 || *y < 0 || *x >= w || *y >= h)
    throw Recusa("Coordenadas fora da tela (" + std::to_string(w) + "×" + std::to_string(h) + "): " +
                 std::to_string(*x) + ", " + std::to_string(*y) + ".");
  return {*x, *y};
}

void moverPara(Display* d, Ponto p) {
  XTestFakeMotionEvent(d, DefaultScreen(d), p.x, p.y, CurrentTime);
  XSync(d, False);
}

void botao(Display* d, unsigned b, bool apertar) {
  XTestFakeButtonEvent(d, b, apertar, CurrentTime);
  XSync(d, False);
}

void clique(Display* d, unsigned b) {
  botao(d, b, true);
  pausa(30);
  botao(d, b, false);
}

unsigned botaoPedido(const json& args) { return texto(args, "botao") == "direito" ? 3 : 1; }

// ---- keys ----

struct Tecla {
  KeyCode codigo = 0;
  bool shift = false;
  // A spare key code lent to this key sym; given back after the press.
  bool emprestada = false;
};

KeyCode codigoLivre(Display* d) {
  int menor = 0, maior = 0, porCodigo = 0;
  XDisplayKeycodes(d, &menor, &maior);
  KeySym* mapa = XGetKeyboardMapping(d, static_cast<KeyCode>(menor), maior - menor + 1, &porCodigo);
  KeyCode livre = 0;
  for (int c = maior; c >= menor && !livre; --c) {
    bool vazio = true;
    for (int i = 0; i < porCodigo; ++i)
      if (mapa[(c - menor) * porCodigo + i] != NoSymbol) vazio = false;
    if (vazio) livre = static_cast<KeyCode>(c);
  }
  XFree(mapa);
  return livre;
}

Tecla teclaDe(Display* d, KeySym sym) {
  Tecla t;
  t.codigo = XKeysymToKeycode(d, sym);
  if (t.codigo) {
    t.shift = XkbKeycodeToKeysym(d, t.codigo, 0, 0) != sym && XkbKeycodeToKeysym(d, t.codigo, 0, 1) == sym;
    return t;
  }
  t.codigo = codigoLivre(d);
  if (!t.codigo) throw Recusa(std::string("O teclado não tem tecla livre para esse caractere."));
  KeySym par[2] = {sym, sym};
  XChangeKeyboardMapping(d, t.codigo, 2, par, 1);
  XSync(d, False);
  // Clients learn the new mapping before the key arrives.
  pausa(40);
  t.emprestada = true;
  return t;
}

void devolver(Display* d, const Tecla& t) {
  if (!t.emprestada) return;
  KeySym nada[2] = {NoSymbol, NoSymbol};
  pausa(40);
  XChangeKeyboardMapping(d, t.codigo, 2, nada, 1);
  XSync(d, False);
}

void apertarTecla(Display* d, const Tecla& t, bool apertar) {
  XTestFakeKeyEvent(d, t.codigo, apertar, CurrentTime);
  XSync(d, False);
}

void tocar(Display* d, KeySym sym) {
  const Tecla t = teclaDe(d, sym);
  const Tecla shift = t.shift ? teclaDe(d, XK_Shift_L) : Tecla{};
  if (t.shift) apertarTecla(d, shift, true);
  apertarTecla(d, t, true);
  pausa(8);
  apertarTecla(d, t, false);
  if (t.shift) apertarTecla(d, shift, false);
  devolver(d, t);
}

KeySym symDoCaractere(gunichar c) {
  if (c == '\n' || c == '\r') return XK_Return;
  if (c == '\t') return XK_Tab;
  // Latin-1 key syms are the code points themselves.
  if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff)) return static_cast<KeySym>(c);
  return static_cast<KeySym>(0x01000000 | c);
}

// The names the tool documents, in Portuguese and English.
KeySym symDoNome(const std::string& pedido) {
  gchar* baixo = g_ascii_strdown(pedido.c_str(), -1);
  std::string n = baixo;
  g_free(baixo);
  static const std::pair<const char*, KeySym> kNomes[] = {
      {"enter", XK_Return},      {"return", XK_Return},       {"tab", XK_Tab},           {"escape", XK_Escape},
      {"esc", XK_Escape},        {"delete", XK_Delete},       {"del", XK_Delete},        {"backspace", XK_BackSpace},
      {"apagar", XK_BackSpace},  {"space", XK_space},         {"espaco", XK_space},      {"espaço", XK_space},
      {"up", XK_Up},             {"cima", XK_Up},             {"seta_cima", XK_Up},      {"down", XK_Down},
      {"baixo", XK_Down},        {"seta_baixo", XK_Down},     {"left", XK_Left},         {"esquerda", XK_Left},
      {"seta_esquerda", XK_Left}, {"right", XK_Right},        {"direita", XK_Right},     {"seta_direita", XK_Right},
      {"home", XK_Home},         {"inicio_linha", XK_Home},   {"end", XK_End},           {"fim", XK_End},
      {"pageup", XK_Page_Up},    {"page_up", XK_Page_Up},     {"pagedown", XK_Page_Down}, {"page_down", XK_Page_Down},
      {"insert", XK_Insert},     {"ctrl", XK_Control_L},      {"control", XK_Control_L}, {"alt", XK_Alt_L},
      {"shift", XK_Shift_L},     {"super", XK_Super_L},       {"meta", XK_Super_L},      {"win", XK_Super_L},
      {"cmd", XK_Super_L},
  };
  for (const auto& [nome, sym] : kNomes)
    if (n == nome) return sym;
  if (n.size() >= 2 && n[0] == 'f') {
    char* fim = nullptr;
    const long f = std::strtol(n.c_str() + 1, &fim, 10);
    if (fim && *fim == '\0' && f >= 1 && f <= 12) return XK_F1 + (f - 1);
  }
  if (g_utf8_validate(pedido.c_str(), -1, nullptr) && g_utf8_strlen(pedido.c_str(), -1) == 1) {
    return symDoCaractere(g_unichar_tolower(g_utf8_get_char(pedido.c_str())));
  }
  return NoSymbol;
}

// ---- windows ----

std::string tituloDe(Display* d, Window w) {
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom nomeNet = XInternAtom(d, "_NET_WM_NAME", False);
  Atom tipo = None;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  std::string r;
  if (XGetWindowProperty(d, w, nomeNet, 0, 1024, False, utf8, &tipo, &formato, &n, &resto, &dados) == Success && dados)
    r.assign(reinterpret_cast<char*>(dados), n);
  if (dados) XFree(dados);
  if (r.empty()) {
    char* nome = nullptr;
    if (XFetchName(d, w, &nome) && nome) r = nome;
    if (nome) XFree(nome);
  }
  return r;
}

std::string dobrado(const std::string& s) {
  gchar* f = g_utf8_casefold(s.c_str(), -1);
  std::string r = f;
  g_free(f);
  return r;
}

// The first viewable window, from the root down, whose title holds `alvo`.
Window janelaComTitulo(Display* d, Window w, const std::string& alvo, int fundo, std::string& titulo) {
  if (fundo > 3) return None;
  Window raiz = None, pai = None, *filhos = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &raiz, &pai, &filhos, &n)) return None;
  Window achada = None;
  // Topmost first: the list runs bottom to top.
  for (unsigned i = n; i-- > 0 && achada == None;) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, filhos[i], &a) || a.map_state != IsViewable) continue;
    const std::string t = tituloDe(d, filhos[i]);
    if (!t.empty() && dobrado(t).find(alvo) != std::string::npos) {
      achada = filhos[i];
      titulo = t;
    } else {
      achada = janelaComTitulo(d, filhos[i], alvo, fundo + 1, titulo);
    }
  }
  if (filhos) XFree(filhos);
  return achada;
}

bool gerenciadorAtivaJanelas(Display* d) {
  const Atom suportados = XInternAtom(d, "_NET_SUPPORTED", False);
  const Atom ativa = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  Atom tipo = None;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  bool tem = false;
  if (XGetWindowProperty(d, DefaultRootWindow(d), suportados, 0, 4096, False, XA_ATOM, &tipo, &formato, &n, &resto,
                         &dados) == Success &&
      dados) {
    const Atom* lista = reinterpret_cast<const Atom*>(dados);
    for (unsigned long i = 0; i < n && !tem; ++i) tem = lista[i] == ativa;
  }
  if (dados) XFree(dados);
  return tem;
}

json focarJanela(Display* d, const std::string& pedido) {
  std::string titulo;
  const Window w = janelaComTitulo(d, DefaultRootWindow(d), dobrado(pedido), 0, titulo);
  if (w == None) return resposta(false, "Nenhuma janela visível com o título \"" + pedido + "\".");
  if (gerenciadorAtivaJanelas(d)) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // a pager's request: honoured without a user timestamp
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
  }
  XSync(d, False);
  return resposta(true, "Janela em foco: " + titulo + ".");
}

json arrastar(Display* d, const json& args) {
  const Ponto a = ponto(d, args, "x", "y");
  const Ponto b = ponto(d, args, "x2", "y2");
  const int duracao = std::clamp(inteiro(args, "duracao_ms").value_or(300), 100, 5000);
  moverPara(d, a);
  botao(d, 1, true);
  const int passos = std::max(2, duracao / 16);
  for (int i = 1; i <= passos; ++i) {
    moverPara(d, {a.x + (b.x - a.x) * i / passos, a.y + (b.y - a.y) * i / passos});
    pausa(duracao / passos);
  }
  botao(d, 1, false);
  return resposta(true, "Arrastou de (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") até (" +
                            std::to_string(b.x) + ", " + std::to_string(b.y) + ").");
}

json rolar(Display* d, const json& args) {
  const int delta = inteiro(args, "delta").value_or(0);
  if (delta == 0) return resposta(false, "rolar precisa de delta diferente de zero.");
  if (args.contains("x") || args.contains("y")) moverPara(d, ponto(d, args, "x", "y"));
  const int passos = std::min(std::abs(delta), 50);
  for (int i = 0; i < passos; ++i) clique(d, delta > 0 ? 4 : 5);
  return resposta(true, std::string(delta > 0 ? "Rolou para cima " : "Rolou para baixo ") + std::to_string(passos) +
                            (passos == 1 ? " passo." : " passos."));
}

json digitar(Display* d, const std::string& t) {
  if (!g_utf8_validate(t.c_str(), -1, nullptr)) return resposta(false, "O texto não é UTF-8 válido.");
  long n = 0;
  for (const char* p = t.c_str(); *p; p = g_utf8_next_char(p), ++n) tocar(d, symDoCaractere(g_utf8_get_char(p)));
  return resposta(true, "Digitou " + std::to_string(n) + (n == 1 ? " caractere." : " caracteres."));
}

json atalho(Display* d, const json& args) {
  std::vector<std::string> nomes;
  if (auto it = args.find("teclas"); it != args.end() && it->is_array()) {
    for (const auto& v : *it)
      if (v.is_string()) nomes.push_back(v.get<std::string>());
  } else if (const std::string s = texto(args, "tecla"); !s.empty()) {
    // "ctrl+l"
    gchar** partes = g_strsplit(s.c_str(), "+", -1);
    for (gchar** p = partes; *p; ++p) nomes.emplace_back(*p);
    g_strfreev(partes);
  }
  if (nomes.empty()) return resposta(false, "atalho precisa de teclas, por exemplo [\"ctrl\", \"l\"].");
  std::vector<Tecla> teclas;
  for (const auto& n : nomes) {
    gchar* aparado = g_strstrip(g_strdup(n.c_str()));
    const KeySym s = symDoNome(aparado);
    g_free(aparado);
    if (s == NoSymbol) {
      for (auto& t : teclas) devolver(d, t);
      return resposta(false, "Tecla desconhecida: " + n + ".");
    }
    teclas.push_back(teclaDe(d, s));
  }
  for (const auto& t : teclas) apertarTecla(d, t, true);
  pausa(20);
  for (auto it = teclas.rbegin(); it != teclas.rend(); ++it) apertarTecla(d, *it, false);
  for (const auto& t : teclas) devolver(d, t);
  std::string junto;
  for (const auto& n : nomes) junto += (junto.empty() ? "" : "+") + n;
  return resposta(true, "Atalho " + junto + " enviado.");
}

std::string coordenadas(Ponto p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

} // namespace

Sessao sessao() {
  const char* tipo = g_getenv("XDG_SESSION_TYPE");
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  if ((wayland && *wayland) || (tipo && g_ascii_strcasecmp(tipo, "wayland") == 0)) return Sessao::wayland;
  const char* x = g_getenv("DISPLAY");
  return x && *x ? Sessao::x11 : Sessao::semTela;
}

bool disponivel() {
  if (sessao() != Sessao::x11) return false;
  Tela d(XOpenDisplay(nullptr));
  int evento = 0, erro = 0, maior = 0, menor = 0;
  return d && XTestQueryExtension(d.get(), &evento, &erro, &maior, &menor);
}

json agir(const json& args) {
  const std::string acao = texto(args, "acao");
  if (acao == "voltar" || acao == "inicio" || acao == "recentes")
    return resposta(false, acao + " é uma navegação do celular; neste computador use tecla ou atalho.");
  Tela tela = abrirTela();
  Display* d = tela.get();
  XErrorHandler anterior = XSetErrorHandler(ignorarErroX);
  struct Restaurar {
    XErrorHandler h;
    ~Restaurar() { XSetErrorHandler(h); }
  } restaurar{anterior};

  if (acao == "clicar" || acao == "duplo_clique") {
    const Ponto p = ponto(d, args, "x", "y");
    moverPara(d, p);
    const unsigned b = botaoPedido(args);
    clique(d, b);
    if (acao == "duplo_clique") {
      pausa(60);
      clique(d, b);
    }
    return resposta(true, std::string(acao == "clicar" ? "Clicou em " : "Clicou duas vezes em ") + coordenadas(p) + ".");
  }
  if (acao == "clicar_texto") {
    const std::string alvo = texto(args, "texto");
    const Leitura l = ler();
    const ControleVisivel* c = controlePorTexto(l, alvo);
    if (!c) return resposta(false, "Nenhum controle visível com o texto \"" + alvo + "\". Leia a tela com ver_aparelho.");
    const Ponto p{c->x + c->largura / 2, c->y + c->altura / 2};
    moverPara(d, p);
    clique(d, botaoPedido(args));
    return resposta(true, "Clicou em \"" + (c->nome.empty() ? c->texto : c->nome) + "\" " + coordenadas(p) + ".");
  }
  if (acao == "mover") {
    const Ponto p = ponto(d, args, "x", "y");
    moverPara(d, p);
    return resposta(true, "Moveu o ponteiro para " + coordenadas(p) + ".");
  }
  if (acao == "arrastar") return arrastar(d, args);
  if (acao == "rolar") return rolar(d, args);
  if (acao == "digitar") return digitar(d, texto(args, "texto"));
  if (acao == "tecla") {
    const std::string nome = texto(args, "tecla");
    const KeySym s = symDoNome(nome);
    if (s == NoSymbol) return resposta(false, "Tecla desconhecida: " + nome + ".");
    tocar(d, s);
    return resposta(true, "Tecla " + nome + " enviada.");
  }
  if (acao == "atalho") return atalho(d, args);
  if (acao == "focar_janela") return focarJanela(d, texto(args, "texto"));
  return resposta(false, "Ação de aparelho desconhecida: " + acao);
}

} // namespace plataforma::controle_aparelho
