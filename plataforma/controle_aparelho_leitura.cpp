// Reading the visible controls over the accessibility bus. The bus is
// spoken to directly, on a private connection of each reading: the
// toolkit's own accessibility bridge shares the client library's single
// connection with the main loop, and our own windows must keep answering
// while a worker reads them.
#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plataforma/controle_aparelho_linux.hpp"

namespace plataforma::controle_aparelho {
namespace {

constexpr int kMaisFundo = 40;
constexpr int kMaisVisitados = 4000;
constexpr std::size_t kMaisControles = 300;
constexpr glong kMaisTexto = 500;
// A program that is busy must not hold the reading for long.
constexpr int kEsperaMs = 1500;
constexpr const char* kRaiz = "/org/a11y/atspi/accessible/root";
constexpr const char* kNulo = "/org/a11y/atspi/null";

struct Soltar {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
struct SoltarVariante {
  void operator()(GVariant* v) const {
    if (v) g_variant_unref(v);
  }
};
using Variante = std::unique_ptr<GVariant, SoltarVariante>;

struct Ref {
  std::string nome, caminho;
};

class Barramento {
public:
  Barramento() {
    std::string endereco;
    if (const char* e = g_getenv("AT_SPI_BUS_ADDRESS"); e && *e) endereco = e;
    if (endereco.empty()) {
      std::unique_ptr<GDBusConnection, Soltar> sessao(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
      if (sessao) {
        Variante r(g_dbus_connection_call_sync(sessao.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                               "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
        if (r) {
          const gchar* a = nullptr;
          g_variant_get(r.get(), "(&s)", &a);
          endereco = a ? a : "";
        }
      }
    }
    if (endereco.empty()) throw Recusa(std::string("O barramento de acessibilidade não respondeu."));
    c_ = g_dbus_connection_new_for_address_sync(
        endereco.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!c_) throw Recusa(std::string("O barramento de acessibilidade não respondeu."));
  }
  ~Barramento() {
    g_dbus_connection_close_sync(c_, nullptr, nullptr);
    g_object_unref(c_);
  }
  Barramento(const Barramento&) = delete;
  Barramento& operator=(const Barramento&) = delete;

  Variante chamar(const Ref& r, const char* interface, const char* metodo, GVariant* args, const char* tipo) {
    return Variante(g_dbus_connection_call_sync(c_, r.nome.c_str(), r.caminho.c_str(), interface, metodo, args,
                                                G_VARIANT_TYPE(tipo), G_DBUS_CALL_FLAGS_NO_AUTO_START, kEsperaMs,
                                                nullptr, nullptr));
  }
  std::string texto(const Ref& r, const char* interface, const char* metodo, GVariant* args = nullptr) {
    Variante v = chamar(r, interface, metodo, args, "(s)");
    if (!v) return {};
    const gchar* s = nullptr;
    g_variant_get(v.get(), "(&s)", &s);
    return s ? s : "";
  }
  std::string nome(const Ref& r) {
    Variante v = chamar(r, "org.freedesktop.DBus.Properties", "Get",
                        g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)");
    if (!v) return {};
    Variante dentro;
    {
      GVariant* d = nullptr;
      g_variant_get(v.get(), "(v)", &d);
      dentro.reset(d);
    }
    return dentro && g_variant_is_of_type(dentro.get(), G_VARIANT_TYPE_STRING)
               ? g_variant_get_string(dentro.get(), nullptr)
               : "";
  }
  std::optional<AtspiRole> papel(const Ref& r) {
    Variante v = chamar(r, "org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)");
    if (!v) return std::nullopt;
    guint32 p = 0;
    g_variant_get(v.get(), "(u)", &p);
    return static_cast<AtspiRole>(p);
  }
  // The state bits, two words.
  std::pair<guint32, guint32> estados(const Ref& r) {
    Variante v = chamar(r, "org.a11y.atspi.Accessible", "GetState", nullptr, "(au)");
    std::pair<guint32, guint32> e{0, 0};
    if (!v) return e;
    GVariantIter* it = nullptr;
    g_variant_get(v.get(), "(au)", &it);
    guint32 w = 0;
    int i = 0;
    while (g_variant_iter_next(it, "u", &w)) {
      if (i == 0) e.first = w;
      if (i == 1) e.second = w;
      ++i;
    }
    g_variant_iter_free(it);
    return e;
  }
  std::vector<Ref> filhos(const Ref& r) {
    std::vector<Ref> f;
    Variante v = chamar(r, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
    if (!v) return f;
    GVariantIter* it = nullptr;
    g_variant_get(v.get(), "(a(so))", &it);
    const gchar* nome = nullptr;
    const gchar* caminho = nullptr;
    while (g_variant_iter_next(it, "(&s&o)", &nome, &caminho)) {
      if (nome && caminho && std::strcmp(caminho, kNulo) != 0) f.push_back({nome, caminho});
    }
    g_variant_iter_free(it);
    return f;
  }
  bool extensao(const Ref& r, int& x, int& y, int& w, int& h) {
    Variante v = chamar(r, "org.a11y.atspi.Component", "GetExtents",
                        g_variant_new("(u)", static_cast<guint32>(ATSPI_COORD_TYPE_SCREEN)), "((iiii))");
    if (!v) return false;
    g_variant_get(v.get(), "((iiii))", &x, &y, &w, &h);
    return true;
  }

private:
  GDBusConnection* c_ = nullptr;
};

bool temEstado(const std::pair<guint32, guint32>& e, AtspiStateType s) {
  const guint32 palavra = s < 32 ? e.first : e.second;
  return (palavra >> (s % 32)) & 1u;
}

bool papelDeJanela(AtspiRole p) {
  return p == ATSPI_ROLE_FRAME || p == ATSPI_ROLE_DIALOG || p == ATSPI_ROLE_WINDOW || p == ATSPI_ROLE_ALERT ||
         p == ATSPI_ROLE_FILE_CHOOSER;
}

// What a person could read or act on; containers only lend their children.
bool papelDeControle(AtspiRole p) {
  switch (p) {
  case ATSPI_ROLE_PUSH_BUTTON:
  case ATSPI_ROLE_TOGGLE_BUTTON:
  case ATSPI_ROLE_CHECK_BOX:
  case ATSPI_ROLE_RADIO_BUTTON:
  case ATSPI_ROLE_MENU:
  case ATSPI_ROLE_MENU_ITEM:
  case ATSPI_ROLE_CHECK_MENU_ITEM:
  case ATSPI_ROLE_RADIO_MENU_ITEM:
  case ATSPI_ROLE_COMBO_BOX:
  case ATSPI_ROLE_ENTRY:
  case ATSPI_ROLE_TEXT:
  case ATSPI_ROLE_SPIN_BUTTON:
  case ATSPI_ROLE_SLIDER:
  case ATSPI_ROLE_LINK:
  case ATSPI_ROLE_LIST_ITEM:
  case ATSPI_ROLE_TABLE_CELL:
  case ATSPI_ROLE_PAGE_TAB:
  case ATSPI_ROLE_TREE_ITEM:
  case ATSPI_ROLE_LABEL:
  case ATSPI_ROLE_HEADING:
  case ATSPI_ROLE_PARAGRAPH:
  case ATSPI_ROLE_STATIC:
  case ATSPI_ROLE_ICON:
  case ATSPI_ROLE_IMAGE:
    return true;
  default:
    return false;
  }
}

bool papelEditavel(AtspiRole p) {
  return p == ATSPI_ROLE_ENTRY || p == ATSPI_ROLE_TEXT || p == ATSPI_ROLE_SPIN_BUTTON || p == ATSPI_ROLE_PARAGRAPH;
}

std::string cortado(const std::string& s) {
  if (!g_utf8_validate(s.c_str(), -1, nullptr) || g_utf8_strlen(s.c_str(), -1) <= kMaisTexto) return s;
  return std::string(s.c_str(), g_utf8_offset_to_pointer(s.c_str(), kMaisTexto) - s.c_str());
}

struct Caminhada {
  Barramento& bus;
  Leitura& leitura;
  int visitados = 0;
};

void visitar(const Ref& a, int fundo, Caminhada& c) {
  if (fundo > kMaisFundo || ++c.visitados > kMaisVisitados || c.leitura.controles.size() >= kMaisControles) return;
  const auto papel = c.bus.papel(a);
  // A password field is never read, nor anything inside it.
  if (!papel || *papel == ATSPI_ROLE_PASSWORD_TEXT) return;
  const auto estados = c.bus.estados(a);
  if (fundo > 0 && !temEstado(estados, ATSPI_STATE_SHOWING)) return;
  if (fundo > 0 && papelDeControle(*papel)) {
    ControleVisivel v;
    v.papel = c.bus.texto(a, "org.a11y.atspi.Accessible", "GetRoleName");
    v.nome = c.bus.nome(a);
    if (papelEditavel(*papel) || v.nome.empty())
      v.texto = cortado(c.bus.texto(a, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1)));
    c.bus.extensao(a, v.x, v.y, v.largura, v.altura);
    v.focado = temEstado(estados, ATSPI_STATE_FOCUSED);
    v.marcado = temEstado(estados, ATSPI_STATE_CHECKED) || temEstado(estados, ATSPI_STATE_PRESSED);
    v.desativado = !temEstado(estados, ATSPI_STATE_ENABLED) && !temEstado(estados, ATSPI_STATE_SENSITIVE);
    if (v.largura > 0 && v.altura > 0 && (!v.nome.empty() || !v.texto.empty() || papelEditavel(*papel)))
      c.leitura.controles.push_back(std::move(v));
  }
  for (const auto& f : c.bus.filhos(a)) visitar(f, fundo + 1, c);
}

void medirTela(Leitura& l) {
  if (Display* d = XOpenDisplay(nullptr)) {
    l.larguraDaTela = DisplayWidth(d, DefaultScreen(d));
    l.alturaDaTela = DisplayHeight(d, DefaultScreen(d));
    XCloseDisplay(d);
  }
}

std::string normalizado(const std::string& s) {
  gchar* baixo = g_utf8_casefold(s.c_str(), -1);
  std::string r;
  bool branco = true;
  for (const char* p = baixo; *p; ++p) {
    const bool b = g_ascii_isspace(*p);
    if (b && branco) continue;
    r += b ? ' ' : *p;
    branco = b;
  }
  g_free(baixo);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

} // namespace

Leitura ler() {
  if (sessao() != Sessao::x11) throw Recusa(std::string("Controle do aparelho indisponível."));
  Barramento bus;
  Leitura leitura;
  medirTela(leitura);
  struct Janela {
    Ref janela;
    std::string aplicativo;
    bool ativa;
  };
  std::vector<Janela> janelas;
  for (const auto& app : bus.filhos({"org.a11y.atspi.Registry", kRaiz})) {
    const std::string nomeDoApp = bus.nome(app);
    for (const auto& w : bus.filhos(app)) {
      const auto papel = bus.papel(w);
      if (!papel || !papelDeJanela(*papel)) continue;
      const auto estados = bus.estados(w);
      if (temEstado(estados, ATSPI_STATE_SHOWING))
        janelas.push_back({w, nomeDoApp, temEstado(estados, ATSPI_STATE_ACTIVE)});
    }
  }
  const bool algumaAtiva = std::any_of(janelas.begin(), janelas.end(), [](const Janela& j) { return j.ativa; });
  Caminhada c{bus, leitura};
  for (const auto& j : janelas) {
    if (algumaAtiva && !j.ativa) continue;
    if (leitura.janela.empty()) {
      leitura.janela = bus.nome(j.janela);
      leitura.aplicativo = j.aplicativo;
    }
    visitar(j.janela, 0, c);
  }
  return leitura;
}

nlohmann::json observar() {
  const Leitura l = ler();
  nlohmann::json controles = nlohmann::json::array();
  for (const auto& v : l.controles) {
    nlohmann::json c = {{"papel", v.papel}, {"nome", v.nome}};
    if (!v.texto.empty()) c["texto"] = v.texto;
    // The centre, ready for a click.
    c["x"] = v.x + v.largura / 2;
    c["y"] = v.y + v.altura / 2;
    c["largura"] = v.largura;
    c["altura"] = v.altura;
    if (v.focado) c["focado"] = true;
    if (v.marcado) c["marcado"] = true;
    if (v.desativado) c["desativado"] = true;
    controles.push_back(std::move(c));
  }
  nlohmann::json r = {{"plataforma", "linux"}, {"sessao", "x11"}};
  if (!l.janela.empty()) r["janela"] = l.janela;
  if (!l.aplicativo.empty()) r["aplicativo"] = l.aplicativo;
  r["tela"] = {{"largura", l.larguraDaTela}, {"altura", l.alturaDaTela}};
  r["controles"] = std::move(controles);
  if (l.controles.size() >= kMaisControles) r["cortado"] = true;
  return r;
}

const ControleVisivel* controlePorTexto(const Leitura& leitura, const std::string& texto) {
  const std::string alvo = normalizado(texto);
  if (alvo.empty()) return nullptr;
  auto nomeDoControle = [](const ControleVisivel& v) { return normalizado(v.nome.empty() ? v.texto : v.nome); };
  for (const auto& v : leitura.controles)
    if (nomeDoControle(v) == alvo) return &v;
  for (const auto& v : leitura.controles)
    if (nomeDoControle(v).starts_with(alvo)) return &v;
  for (const auto& v : leitura.controles)
    if (nomeDoControle(v).find(alvo) != std::string::npos) return &v;
  return nullptr;
}

} // namespace plataforma::controle_aparelho
