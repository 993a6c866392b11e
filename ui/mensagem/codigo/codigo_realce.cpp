#include "ui/mensagem/codigo/codigo_realce.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "base/cancelamento.hpp"
#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/previa/previa.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/codigo/biblioteca_do_realce.hpp"
#include "ui/previa/previa_page.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

// Names fences use that neither a grammar's id, its name nor its file
// extensions give.
const std::map<std::string, std::string, std::less<>> kApelidos = {
    {"python", "python3"},
    {"py", "python3"},
    {"py3", "python3"},
    {"python2", "python"},
    {"bash", "sh"},
    {"shell", "sh"},
    {"zsh", "sh"},
    {"console", "sh"},
    {"shellscript", "sh"},
    {"javascript", "js"},
    {"node", "js"},
    {"mjs", "js"},
    {"cjs", "js"},
    {"ts", "typescript"},
    {"tsx", "typescript-jsx"},
    {"c++", "cpp"},
    {"cxx", "cpp"},
    {"hpp", "cpp"},
    {"h", "c"},
    {"c#", "c-sharp"},
    {"cs", "c-sharp"},
    {"csharp", "c-sharp"},
    {"golang", "go"},
    {"rb", "ruby"},
    {"rs", "rust"},
    {"kt", "kotlin"},
    {"kts", "kotlin"},
    {"objective-c", "objc"},
    {"objectivec", "objc"},
    {"yml", "yaml"},
    {"md", "markdown"},
    {"jsonc", "json"},
    {"json5", "json"},
    {"htm", "html"},
    {"xhtml", "html"},
    {"vue", "html"},
    {"svelte", "html"},
    {"svg", "xml"},
    {"plist", "xml"},
    {"dockerfile", "docker"},
    {"make", "makefile"},
    {"mk", "makefile"},
    {"tex", "latex"},
    {"ps1", "powershell"},
    {"pwsh", "powershell"},
    {"patch", "diff"},
    {"vb", "vbnet"},
    {"tf", "terraform"},
    {"hcl", "terraform"},
    {"proto", "protobuf"},
    {"cmd", "dosbatch"},
    {"bat", "dosbatch"},
    {"batch", "dosbatch"},
    {"fs", "fsharp"},
    {"f#", "fsharp"},
    {"pl", "perl"},
    {"jl", "julia"},
    {"m", "objc"},
    {"scss", "scss"},
    {"sass", "scss"},
    {"postgres", "sql"},
    {"postgresql", "sql"},
    {"mysql", "sql"},
    {"sqlite", "sql"},
    {"conf", "ini"},
    {"cfg", "ini"},
    {"env", "sh"},
    {"gql", "sql"},
};

const std::set<std::string, std::less<>>& textosSemGramatica() {
  static const std::set<std::string, std::less<>> s = {"plaintext", "text", "txt", "plain", "texto", "none"};
  return s;
}

std::string primeiraPalavra(std::string_view texto) {
  std::size_t fim = 0;
  while (fim < texto.size() && !g_ascii_isspace(texto[fim])) ++fim;
  return std::string(texto.substr(0, fim));
}

// What a text buffer and a label accept: valid UTF-8 without NUL.
std::string textoExibivel(const std::string& codigo) {
  std::string t = base::utf8Leniente(codigo);
  std::string r;
  r.reserve(t.size());
  for (char c : t) {
    if (c == '\0')
      r += "\xEF\xBF\xBD";
    else
      r += c;
  }
  return r;
}

std::uint32_t rgbDe(const GdkRGBA& c) {
  auto canal = [](double v) { return static_cast<std::uint32_t>(v * 255.0 + 0.5) & 0xFF; };
  return canal(c.red) << 16 | canal(c.green) << 8 | canal(c.blue);
}

std::string pastaDosEsquemas() {
  gchar* p = g_build_filename(g_get_user_cache_dir(), "zerezi", "esquemas-de-codigo", nullptr);
  std::string r = p;
  g_free(p);
  return r;
}

GtkSourceStyleSchemeManager* gerenciadorDeEsquemas() {
  static GtkSourceStyleSchemeManager* g = [] {
    const BibliotecaDoRealce* r = bibliotecaDoRealce();
    GtkSourceStyleSchemeManager* m = r->gerenciadorDeEsquemas();
    const std::string pasta = pastaDosEsquemas();
    const gchar* caminho[] = {pasta.c_str(), nullptr};
    r->pastasDosEsquemas(m, const_cast<gchar**>(caminho));
    return m;
  }();
  return g;
}

// The theme's scheme, written once per process under a name made from its
// content, so processes writing it at once write the same bytes.
GtkSourceStyleScheme* esquemaDe(const TemaDeCodigo& tema) {
  static std::map<const TemaDeCodigo*, GtkSourceStyleScheme*> esquemas;
  if (auto it = esquemas.find(&tema); it != esquemas.end()) return it->second;
  char id[40];
  std::snprintf(id, sizeof id, "zerezi-codigo-%016zx", std::hash<std::string>{}(esquemaDoTema(tema, "", "")));
  const std::string pasta = pastaDosEsquemas();
  g_mkdir_with_parents(pasta.c_str(), 0700);
  gchar* arquivo = g_build_filename(pasta.c_str(), (std::string(id) + ".xml").c_str(), nullptr);
  const std::string xml = esquemaDoTema(tema, id, id);
  GError* erro = nullptr;
  if (!g_file_set_contents(arquivo, xml.c_str(), static_cast<gssize>(xml.size()), &erro)) {
    g_message("code theme not written: %s", erro->message);
    g_error_free(erro);
  }
  g_free(arquivo);
  GtkSourceStyleSchemeManager* m = gerenciadorDeEsquemas();
  bibliotecaDoRealce()->relerEsquemas(m);
  GtkSourceStyleScheme* esquema = bibliotecaDoRealce()->esquema(m, id);
  if (esquema) g_object_ref(esquema);
  esquemas[&tema] = esquema;
  return esquema;
}

EstiloDeCodigo estiloDasEtiquetas(GSList* etiquetas) {
  EstiloDeCodigo e;
  // In ascending priority: a later tag wins.
  for (GSList* l = etiquetas; l; l = l->next) {
    gboolean temCor = FALSE, temFundo = FALSE, temPeso = FALSE, temEstilo = FALSE;
    GdkRGBA* cor = nullptr;
    GdkRGBA* fundo = nullptr;
    int peso = PANGO_WEIGHT_NORMAL;
    PangoStyle estilo = PANGO_STYLE_NORMAL;
    g_object_get(l->data, "foreground-set", &temCor, "background-set", &temFundo, "weight-set", &temPeso, "style-set",
                 &temEstilo, "foreground-rgba", &cor, "background-rgba", &fundo, "weight", &peso, "style", &estilo,
                 nullptr);
    if (temCor && cor) e.cor = rgbDe(*cor);
    if (temFundo && fundo) e.fundo = rgbDe(*fundo);
    if (temPeso) e.peso = peso;
    if (temEstilo) e.italico = estilo != PANGO_STYLE_NORMAL;
    if (cor) gdk_rgba_free(cor);
    if (fundo) gdk_rgba_free(fundo);
  }
  return e;
}

std::vector<SpanDeCodigo> semRealce(const std::string& texto) { return {SpanDeCodigo{texto, {}}}; }

// The highlighted spans from `inicio` to `fim`, appended to `spans` (a span
// of the same style as the last one extends it).
void lerSpans(GtkTextIter inicio, const GtkTextIter& fim, std::vector<SpanDeCodigo>& spans) {
  GtkTextIter i = inicio;
  while (gtk_text_iter_compare(&i, &fim) < 0) {
    GtkTextIter ate = i;
    gtk_text_iter_forward_to_tag_toggle(&ate, nullptr);
    if (gtk_text_iter_equal(&ate, &i)) break;
    if (gtk_text_iter_compare(&ate, &fim) > 0) ate = fim;
    GSList* etiquetas = gtk_text_iter_get_tags(&i);
    EstiloDeCodigo estilo = estiloDasEtiquetas(etiquetas);
    g_slist_free(etiquetas);
    gchar* pedaco = gtk_text_iter_get_text(&i, &ate);
    if (!spans.empty() && spans.back().estilo == estilo)
      spans.back().texto += pedaco;
    else
      spans.push_back({pedaco, estilo});
    g_free(pedaco);
    i = ate;
  }
}

// Text tags name the old colour type among their properties; without a
// display nothing has registered it, and tags would warn at every colour.
void registrarTipoDeCor() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_type_ensure(GDK_TYPE_COLOR);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

std::vector<SpanDeCodigo> realcar(const std::string& gramatica, const TemaDeCodigo& tema, const std::string& texto) {
  const BibliotecaDoRealce* r = bibliotecaDoRealce();
  if (gramatica.empty() || texto.empty() || !r) return semRealce(texto);
  GtkSourceLanguage* lingua = r->lingua(r->gerenciadorDeLinguas(), gramatica.c_str());
  GtkSourceStyleScheme* esquema = esquemaDe(tema);
  if (!lingua || !esquema) return semRealce(texto);

  registrarTipoDeCor();
  // One buffer serves every call: a new one pays for its highlighting engine
  // and tags again each time, which a streaming block cannot afford per frame.
  static GtkSourceBuffer* const reutilizado = [r] {
    GtkSourceBuffer* b = r->buffer(nullptr);
    r->realcarParenteses(b, FALSE);
    r->niveisDeDesfazer(b, 0);
    return b;
  }();
  base::ObjetoG<GtkSourceBuffer> buffer = base::ObjetoG<GtkSourceBuffer>::referenciar(reutilizado);
  if (r->linguaDoBuffer(buffer.get()) != lingua) r->mudarLingua(buffer.get(), lingua);
  if (r->esquemaDoBuffer(buffer.get()) != esquema) r->mudarEsquema(buffer.get(), esquema);
  r->realcarSintaxe(buffer.get(), TRUE);
  GtkTextBuffer* tb = GTK_TEXT_BUFFER(buffer.get());
  gtk_text_buffer_set_text(tb, texto.c_str(), static_cast<gint>(texto.size()));
  GtkTextIter inicio, fim;
  gtk_text_buffer_get_bounds(tb, &inicio, &fim);
  r->garantirRealce(buffer.get(), &inicio, &fim);

  std::vector<SpanDeCodigo> spans;
  lerSpans(inicio, fim, spans);
  gtk_text_buffer_set_text(tb, "", 0); // no large text kept between calls
  std::size_t total = 0;
  for (const SpanDeCodigo& s : spans) total += s.texto.size();
  // The spans must give back the whole text; anything else is a failure.
  if (total != texto.size()) return semRealce(texto);
  return spans;
}

std::string atributosDe(const EstiloDeCodigo& e) {
  std::string a;
  if (e.cor) a += " foreground=\"" + corHex(*e.cor) + "\"";
  if (e.fundo) a += " background=\"" + corHex(*e.fundo) + "\"";
  if (e.peso) a += " weight=\"" + std::to_string(*e.peso) + "\"";
  if (e.italico) a += *e.italico ? " style=\"italic\"" : " style=\"normal\"";
  return a;
}

// ---- the block ----

constexpr const char* kChaveDoBloco = "zerezi-bloco-de-codigo";

struct Bloco {
  std::string linguagem; // the label's
  std::string codigo;
  std::optional<Brilho> brilhoFixo;
  GtkWidget* raiz = nullptr;
  GtkWidget* texto = nullptr;
  std::optional<Brilho> desenhado;
  // Long code: one label per slice of lines, the slices after the first
  // highlighted and laid out from an idle source, one per turn, so the
  // frames keep coming; `reserva` holds the height still to come.
  std::string exibivel; // the shown text, without its closing line breaks
  std::vector<std::size_t> cortes;
  GtkWidget* fatias = nullptr;
  GtkWidget* reserva = nullptr;
  std::size_t feitas = 0;
  guint fatiando = 0; // the tick callback
  base::ObjetoG<GtkSourceBuffer> realce; // the highlighter's buffer while slicing
  SpansDeCodigo guardados;               // the memory's spans of the whole text
  std::vector<SpanDeCodigo> lidos;       // the spans read so far
  int lidoAte = 0;                       // where they end in the buffer, in characters
  std::optional<std::string> chave;
  double alturaDaLinha = 0;
  GtkWidget* primeira = nullptr; // the first slice's label and its lines
  std::size_t linhasDaPrimeira = 0;

};

Brilho brilhoDoAplicativo() {
  GtkSettings* s = gtk_settings_get_default();
  gboolean escuro = FALSE;
  if (s) g_object_get(s, "gtk-application-prefer-dark-theme", &escuro, nullptr);
  return escuro ? Brilho::escuro : Brilho::claro;
}

} // namespace

void instalarEstiloDoCodigo() {
  static bool feito = false;
  GdkScreen* tela = gdk_screen_get_default();
  if (feito || !tela) return;
  feito = true;
  std::string css;
  for (Brilho b : {Brilho::claro, Brilho::escuro}) {
    const bool escuro = b == Brilho::escuro;
    const char* classe = escuro ? ".escuro" : ".claro";
    const EstiloDeCodigo raiz = temaCodigoZerezi(b).at("root");
    css += std::string(".bloco-de-codigo") + classe + " { background-color: " + (escuro ? "#11151C" : "#F6F8FA") +
           "; border: 1px solid " + corCss(temaPara(b).contorno | 0xFF000000u, 0.35) + "; }\n";
    css += std::string(".bloco-de-codigo") + classe + " .bloco-de-codigo-texto { color: " + corHex(*raiz.cor) + "; }\n";
    css += std::string(".bloco-de-codigo") + classe +
           " .bloco-de-codigo-linguagem { color: " + corCss(temaPara(b).texto, 0.7) + "; }\n";
  }
  css += ".bloco-de-codigo { margin-top: 8px; margin-bottom: 8px; border-radius: "
         "12px; }\n"
         ".bloco-de-codigo-cabecalho { padding: 4px 6px 0 12px; }\n"
         ".bloco-de-codigo-linguagem { font-size: 11px; font-weight: 600; }\n"
         ".bloco-de-codigo-texto { font-family: monospace; font-size: 12.5px; }\n"
         ".bloco-de-codigo button { min-height: 24px; min-width: 24px; padding: "
         "2px; }\n"
         ".bloco-de-codigo scrollbar, .bloco-de-codigo scrollbar * { transition: none; }\n";
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(tela, GTK_STYLE_PROVIDER(p), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(p);
}

namespace {

std::string_view corpoDe(const std::string& codigo) {
  // The fence's closing line break would show as an empty last line.
  std::string_view corpo = codigo;
  while (!corpo.empty() && (corpo.back() == '\n' || corpo.back() == '\r')) corpo.remove_suffix(1);
  return corpo;
}

std::string gramaticaDoBloco(const Bloco& b) { return b.linguagem.empty() ? "plaintext" : b.linguagem; }

GtkWidget* rotuloDoCodigo(const char* nome) {
  GtkWidget* r = gtk_label_new(nullptr);
  gtk_widget_set_name(r, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "bloco-de-codigo-texto");
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_yalign(GTK_LABEL(r), 0);
  gtk_label_set_selectable(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(r), FALSE);
  return r;
}

// Highlighter buffers of blocks drawn in slices, kept for the next block:
// a new buffer pays 15 ms and more for its engine and the scheme's tags.
std::vector<base::ObjetoG<GtkSourceBuffer>>& buffersLivres() {
  // Never freed: the toolkit may be gone by the time statics are.
  static auto* livres = new std::vector<base::ObjetoG<GtkSourceBuffer>>;
  return *livres;
}

void devolverBufferDeRealce(base::ObjetoG<GtkSourceBuffer> b) {
  if (!b) return;
  gtk_text_buffer_set_text(GTK_TEXT_BUFFER(b.get()), "", 0);
  if (buffersLivres().size() < 2) buffersLivres().push_back(std::move(b));
}

// An empty highlighter buffer for one block, of its own while it slices;
// none without a grammar.
base::ObjetoG<GtkSourceBuffer> bufferDeRealce(const std::string& gramatica, const TemaDeCodigo& tema) {
  const BibliotecaDoRealce* r = bibliotecaDoRealce();
  if (gramatica.empty() || !r) return {};
  GtkSourceLanguage* lingua = r->lingua(r->gerenciadorDeLinguas(), gramatica.c_str());
  GtkSourceStyleScheme* esquema = esquemaDe(tema);
  if (!lingua || !esquema) return {};
  registrarTipoDeCor();
  auto& livres = buffersLivres();
  base::ObjetoG<GtkSourceBuffer> b;
  // One of the same language and scheme first, which costs nothing to set.
  auto igual = std::find_if(livres.begin(), livres.end(), [&](const auto& l) {
    return r->linguaDoBuffer(l.get()) == lingua && r->esquemaDoBuffer(l.get()) == esquema;
  });
  if (igual == livres.end() && !livres.empty()) igual = livres.begin();
  if (igual != livres.end()) {
    b = std::move(*igual);
    livres.erase(igual);
  } else {
    b = base::ObjetoG<GtkSourceBuffer>(r->buffer(nullptr));
    r->realcarParenteses(b.get(), FALSE);
    r->niveisDeDesfazer(b.get(), 0);
  }
  if (r->linguaDoBuffer(b.get()) != lingua) r->mudarLingua(b.get(), lingua);
  if (r->esquemaDoBuffer(b.get()) != esquema) r->mudarEsquema(b.get(), esquema);
  r->realcarSintaxe(b.get(), TRUE);
  return b;
}

// The spans of bytes `de`..`ate` of the whole text's spans.
std::vector<SpanDeCodigo> spansEntre(const std::vector<SpanDeCodigo>& todos, std::size_t de, std::size_t ate) {
  std::vector<SpanDeCodigo> r;
  std::size_t pos = 0;
  for (const SpanDeCodigo& sp : todos) {
    const std::size_t fim = pos + sp.texto.size();
    if (fim > de && pos < ate) {
      const std::size_t a = std::max(de, pos) - pos, z = std::min(ate, fim) - pos;
      r.push_back({sp.texto.substr(a, z - a), sp.estilo});
    }
    if (fim >= ate) break;
    pos = fim;
  }
  return r;
}

// The height of a code line as the first slice drawn showed it; measured
// once laid out, since asking for it sooner costs the styling of a widget
// not yet on screen.
double gAlturaDaLinhaDeCodigo = 0;

void medirLinha(Bloco& b) {
  if (b.alturaDaLinha > 0 || !b.primeira || !b.linhasDaPrimeira) return;
  const int altura = gtk_widget_get_allocated_height(b.primeira);
  if (altura <= 1) return;
  b.alturaDaLinha = gAlturaDaLinhaDeCodigo = double(altura) / double(b.linhasDaPrimeira);
}

// The slices still to come hold their height, so the page below the block
// does not move as they arrive.
void reservarAltura(Bloco& b) {
  const double linha = b.alturaDaLinha > 0 ? b.alturaDaLinha : gAlturaDaLinhaDeCodigo;
  const std::string_view falta = std::string_view(b.exibivel).substr(b.cortes[b.feitas - 1]);
  const auto linhas = std::count(falta.begin(), falta.end(), '\n') + 1;
  gtk_widget_set_size_request(b.reserva, -1, int(linha * double(linhas)));
}

// Highlights and draws the next slice; true while slices remain.
bool desenharFatia(Bloco& b) {
  const std::size_t i = b.feitas;
  const std::size_t de = i ? b.cortes[i - 1] : 0, ate = b.cortes[i];
  const std::string_view trecho = std::string_view(b.exibivel).substr(de, ate - de);
  std::vector<SpanDeCodigo> spans;
  bool comQuebraAnterior = false; // the spans begin with the last slice's line break
  if (b.guardados) {
    spans = spansEntre(*b.guardados, de, ate);
  } else if (b.realce) {
    // Appended slice by slice: the highlighter goes on from the state the
    // earlier lines left. A slice's last line break comes with the next
    // slice, as it would in the whole text: it takes the style of what
    // follows it.
    GtkTextBuffer* tb = GTK_TEXT_BUFFER(b.realce.get());
    const std::size_t deNoBuffer = i ? de - 1 : 0;
    const std::size_t ateNoBuffer = ate < b.exibivel.size() ? ate - 1 : ate;
    GtkTextIter z;
    gtk_text_buffer_get_end_iter(tb, &z);
    gtk_text_buffer_insert(tb, &z, b.exibivel.data() + deNoBuffer, static_cast<gint>(ateNoBuffer - deNoBuffer));
    GtkTextIter a;
    gtk_text_buffer_get_iter_at_offset(tb, &a, b.lidoAte);
    gtk_text_buffer_get_end_iter(tb, &z);
    bibliotecaDoRealce()->garantirRealce(b.realce.get(), &a, &z);
    lerSpans(a, z, spans);
    b.lidoAte = gtk_text_iter_get_offset(&z);
    comQuebraAnterior = i > 0;
  } else {
    spans = semRealce(std::string(trecho));
  }
  if (!b.guardados) {
    for (SpanDeCodigo& sp : spans) {
      if (!b.lidos.empty() && b.lidos.back().estilo == sp.estilo) b.lidos.back().texto += sp.texto;
      else b.lidos.push_back(sp);
    }
  }
  // The line break between two slices is the stacking of their labels.
  if (!spans.empty() && spans.back().texto.ends_with('\n')) {
    spans.back().texto.pop_back();
    if (spans.back().texto.empty()) spans.pop_back();
  }
  if (comQuebraAnterior && !spans.empty() && spans.front().texto.starts_with('\n')) {
    spans.front().texto.erase(0, 1);
    if (spans.front().texto.empty()) spans.erase(spans.begin());
  }
  GtkWidget* r = rotuloDoCodigo("bloco_de_codigo_fatia");
  gtk_label_set_markup(GTK_LABEL(r), marcacaoDosSpans(spans).c_str());
  gtk_box_pack_start(GTK_BOX(b.fatias), r, FALSE, FALSE, 0);
  gtk_widget_show(r);
  ++b.feitas;
  const bool resta = b.feitas < b.cortes.size();
  if (b.feitas == 1) {
    b.primeira = r;
    b.linhasDaPrimeira = std::size_t(std::count(trecho.begin(), trecho.end(), '\n'));
  }
  if (resta) {
    reservarAltura(b);
    return true;
  }
  gtk_widget_hide(b.reserva);
  // The whole text's spans, highlighted in slices, are remembered as one result.
  if (!b.guardados && b.chave && b.realce)
    _memoriaDeRealce().guardar(*b.chave, std::make_shared<const std::vector<SpanDeCodigo>>(std::move(b.lidos)));
  b.lidos.clear();
  devolverBufferDeRealce(std::move(b.realce));
  b.guardados = nullptr;
  return false;
}

void comecarFatias(Bloco& b, Brilho brilho) {
  if (b.fatiando) gtk_widget_remove_tick_callback(b.raiz, b.fatiando);
  b.fatiando = 0;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(b.fatias));
  for (GList* l = filhos; l; l = l->next)
    if (l->data != b.reserva) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  b.feitas = 0;
  b.lidoAte = 0;
  b.primeira = nullptr;
  b.lidos.clear();
  const TemaDeCodigo& tema = temaCodigoZerezi(brilho);
  const std::string gramatica = gramaticaDoBloco(b);
  b.chave = chaveDeRealce(tema, gramatica, std::string(corpoDe(b.codigo)));
  b.guardados = nullptr;
  if (b.chave)
    if (SpansDeCodigo* g = _memoriaDeRealce().achar(*b.chave)) b.guardados = *g;
  devolverBufferDeRealce(std::move(b.realce));
  if (!b.guardados) b.realce = bufferDeRealce(gramaticaDe(gramatica), tema);
  gtk_widget_show(b.reserva);
  if (!desenharFatia(b)) return;
  // A few slices per frame, before its layout: the frame lays out only
  // those, and a block that is not on screen waits until it is.
  b.fatiando = gtk_widget_add_tick_callback(
      b.raiz,
      +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
        auto& b = *static_cast<Bloco*>(d);
        medirLinha(b);
        for (std::size_t k = 0; k < kFatiasPorQuadro; ++k) {
          if (desenharFatia(b)) continue;
          b.fatiando = 0;
          return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
      },
      &b, nullptr);
}

void desenhar(Bloco& b) {
  const Brilho brilho = b.brilhoFixo.value_or(brilhoDoAplicativo());
  if (b.desenhado == brilho) return;
  b.desenhado = brilho;
  GtkStyleContext* ctx = gtk_widget_get_style_context(b.raiz);
  gtk_style_context_remove_class(ctx, brilho == Brilho::escuro ? "claro" : "escuro");
  gtk_style_context_add_class(ctx, brilho == Brilho::escuro ? "escuro" : "claro");
  if (b.fatias) {
    comecarFatias(b, brilho);
    return;
  }
  SpansDeCodigo spans = spansDeCodigo(gramaticaDoBloco(b), temaCodigoZerezi(brilho), std::string(corpoDe(b.codigo)));
  gtk_label_set_markup(GTK_LABEL(b.texto), marcacaoDosSpans(*spans).c_str());
}

void aoMudarOTemaDoCodigo(GObject*, GParamSpec*, gpointer raiz) {
  if (auto* b = static_cast<Bloco*>(g_object_get_data(G_OBJECT(raiz), kChaveDoBloco))) desenhar(*b);
}

void aoCopiar(GtkButton* botao, gpointer dados) {
  auto* b = static_cast<Bloco*>(dados);
  const std::string texto = textoExibivel(b->codigo);
  gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(botao), GDK_SELECTION_CLIPBOARD), texto.c_str(),
                         static_cast<gint>(texto.size()));
  avisarNoTopo(GTK_WIDGET(botao), AvisoNoTopo{.texto = t("Código copiado"), .duracao = 900ms});
}

base::Tarefa<void> abrirPrevia(GtkWidget* botao, std::string linguagem, std::string codigo) {
  base::ObjetoG<GtkWidget> vivo = base::ObjetoG<GtkWidget>::referenciar(botao);
  try {
    const std::string extensao = linguagem == "svg" ? "svg" : "html";
    auto gravacao = Previa::gravar(std::move(codigo), extensao);
    const std::string arquivo = co_await std::move(gravacao);
    // Only while the header is still shown.
    if (!gtk_widget_get_mapped(vivo.get())) co_return;
    auto abertura = previa_page::testarNoDestinoPadrao(vivo.get(), arquivo);
    co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    avisarNoTopo(vivo.get(), AvisoNoTopo{.texto = t("Não consegui abrir a prévia") + std::string(": ") + e.what()});
  }
}

void aoPrevia(GtkButton* botao, gpointer dados) {
  auto* b = static_cast<Bloco*>(dados);
  base::disparar(abrirPrevia(GTK_WIDGET(botao), b->linguagem, b->codigo), "prévia do bloco de código");
}

GtkWidget* botaoDoCabecalho(const char* icone, const char* nome, const std::string& dica) {
  GtkWidget* botao = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(botao, nome);
  gtk_widget_set_tooltip_text(botao, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(botao), dica.c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
  return botao;
}

} // namespace

std::string gramaticaDe(std::string_view linguagem) {
  const std::string nome = primeiraPalavra(base::minusculas(base::aparar(linguagem)));
  const BibliotecaDoRealce* r = bibliotecaDoRealce();
  if (nome.empty() || textosSemGramatica().count(nome) || !r) return {};
  GtkSourceLanguageManager* lm = r->gerenciadorDeLinguas();
  auto visivel = [r](GtkSourceLanguage* l) { return l && !r->linguaOculta(l); };
  if (auto it = kApelidos.find(nome); it != kApelidos.end()) {
    if (visivel(r->lingua(lm, it->second.c_str()))) return it->second;
  }
  if (GtkSourceLanguage* l = r->lingua(lm, nome.c_str()); visivel(l)) return nome;
  if (const gchar* const* ids = r->idsDasLinguas(lm)) {
    for (const gchar* const* id = ids; *id; ++id) {
      GtkSourceLanguage* l = r->lingua(lm, *id);
      if (visivel(l) && base::minusculas(r->nomeDaLingua(l)) == nome) return *id;
    }
  }
  // An extension or a file name: "rs", "kt", "Makefile".
  for (const std::string& arquivo : {"arquivo." + nome, nome}) {
    GtkSourceLanguage* l = r->adivinharLingua(lm, arquivo.c_str(), nullptr);
    if (visivel(l)) return r->idDaLingua(l);
  }
  return {};
}

std::optional<std::string> chaveDeRealce(const TemaDeCodigo& tema, const std::string& linguagem,
                                         const std::string& codigo) {
  const std::size_t comprimento = base::comprimentoUtf16(codigo);
  if (comprimento > kMaiorCodigoGuardado) return std::nullopt;
  char identidade[32];
  std::snprintf(identidade, sizeof identidade, "%p", static_cast<const void*>(&tema));
  return std::string(identidade) + "|" + linguagem + "|" + std::to_string(comprimento) + "|" +
         std::to_string(std::hash<std::string>{}(codigo));
}

CacheDeResultados<SpansDeCodigo>& _memoriaDeRealce() {
  static CacheDeResultados<SpansDeCodigo> memoria(kLimiteDaMemoriaDeRealce);
  return memoria;
}

SpansDeCodigo spansDeCodigo(const std::string& linguagem, const TemaDeCodigo& tema, const std::string& codigo) {
  const std::optional<std::string> chave = chaveDeRealce(tema, linguagem, codigo);
  if (chave) {
    if (SpansDeCodigo* guardado = _memoriaDeRealce().achar(*chave)) return *guardado;
  }
  const std::string texto = textoExibivel(codigo);
  SpansDeCodigo resultado;
  try {
    resultado = std::make_shared<const std::vector<SpanDeCodigo>>(realcar(gramaticaDe(linguagem), tema, texto));
  } catch (const std::exception&) {
    resultado = std::make_shared<const std::vector<SpanDeCodigo>>(semRealce(texto));
  }
  if (chave) _memoriaDeRealce().guardar(*chave, resultado);
  return resultado;
}

std::string marcacaoDosSpans(const std::vector<SpanDeCodigo>& spans) {
  std::string m = "<span line_height=\"1.4\">";
  for (const SpanDeCodigo& s : spans) {
    gchar* escapado = g_markup_escape_text(s.texto.c_str(), static_cast<gssize>(s.texto.size()));
    const std::string atributos = atributosDe(s.estilo);
    if (atributos.empty())
      m += escapado;
    else
      m += "<span" + atributos + ">" + escapado + "</span>";
    g_free(escapado);
  }
  m += "</span>";
  return m;
}

std::vector<std::size_t> cortesEmFatias(std::string_view codigo) {
  std::vector<std::size_t> cortes;
  std::size_t inicio = 0, linhas = 0;
  for (std::size_t i = 0; i < codigo.size(); ++i) {
    if (codigo[i] != '\n') continue;
    ++linhas;
    if (linhas >= kLinhasPorFatia || i + 1 - inicio >= kBytesPorFatia) {
      cortes.push_back(i + 1);
      inicio = i + 1;
      linhas = 0;
    }
  }
  if (inicio < codigo.size() || cortes.empty()) cortes.push_back(codigo.size());
  return cortes;
}

// The code font's faces in the theme's weights and slants, which plain code
// streaming in never used: the first highlighted block would otherwise pay
// for fontconfig's sort and the faces' loading as it is laid out.
void prepararFontesDoCodigo() {
  static bool feito = false;
  if (feito || !gdk_screen_get_default()) return;
  feito = true;
  std::vector<SpanDeCodigo> spans;
  for (const auto& [classe, estilo] : temaCodigoZerezi(brilhoDoAplicativo())) {
    EstiloDeCodigo forma;
    forma.peso = estilo.peso;
    forma.italico = estilo.italico;
    if (std::none_of(spans.begin(), spans.end(), [&](const SpanDeCodigo& s) { return s.estilo == forma; }))
      spans.push_back({"x0", forma});
  }
  // A block's own label, so the font is the one its style gives.
  instalarEstiloDoCodigo();
  GtkWidget* rotulo = g_object_ref_sink(rotuloDoCodigo("bloco_de_codigo_texto"));
  PangoLayout* layout = gtk_widget_create_pango_layout(rotulo, nullptr);
  pango_layout_set_markup(layout, marcacaoDosSpans(spans).c_str(), -1);
  int largura = 0, altura = 0;
  pango_layout_get_size(layout, &largura, &altura);
  g_object_unref(layout);
  g_object_unref(rotulo);
}

bool passoDoPreparoDoRealce(PreparoDoRealce& p) {
  // Each step is one grammar file or less: under a frame.
  switch (p.passo++) {
  case 0: return bibliotecaDoRealce() != nullptr;
  case 1:
    p.gramatica = gramaticaDe(p.linguagem);
    return !p.gramatica.empty();
  case 2: return esquemaDe(temaCodigoZerezi(brilhoDoAplicativo())) != nullptr;
  case 3:
    // The grammar stays parsed while the shared buffer holds it.
    realcar(p.gramatica, temaCodigoZerezi(brilhoDoAplicativo()), "\n");
    return true;
  case 4: prepararFontesDoCodigo(); break;
  }
  return false;
}

void prepararRealce(const std::string& linguagem) {
  // One preparation at a time: a fence that streams asks again per delta.
  static bool preparando = false;
  if (preparando) return;
  preparando = true;
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer d) -> gboolean {
        return passoDoPreparoDoRealce(*static_cast<PreparoDoRealce*>(d)) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      new PreparoDoRealce{.linguagem = linguagem},
      [](gpointer d) {
        preparando = false;
        delete static_cast<PreparoDoRealce*>(d);
      });
}

std::string linguagemDoBloco(std::string_view linguagem) { return base::minusculas(base::aparar(linguagem)); }

GtkWidget* BlocoDeCodigo(const std::string& linguagem, const std::string& codigo, std::optional<Brilho> brilho) {
  instalarEstiloDoCodigo();
  auto* b = new Bloco{.linguagem = linguagemDoBloco(linguagem), .codigo = codigo, .brilhoFixo = brilho};

  b->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(b->raiz, "bloco_de_codigo");
  gtk_style_context_add_class(gtk_widget_get_style_context(b->raiz), "bloco-de-codigo");
  g_object_set_data_full(G_OBJECT(b->raiz), kChaveDoBloco, b, [](gpointer p) { delete static_cast<Bloco*>(p); });

  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabecalho), "bloco-de-codigo-cabecalho");
  // The word stays as it is in every language.
  GtkWidget* rotulo = gtk_label_new(b->linguagem.empty() ? "código" : b->linguagem.c_str());
  gtk_widget_set_name(rotulo, "bloco_de_codigo_linguagem");
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "bloco-de-codigo-linguagem");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(cabecalho), rotulo, TRUE, TRUE, 0);
  if (Previa::ehVisivel(b->linguagem, codigo)) {
    GtkWidget* previa =
        botaoDoCabecalho("media-playback-start-symbolic", "bloco_de_codigo_previa", t("Ver no navegador"));
    g_signal_connect(previa, "clicked", G_CALLBACK(aoPrevia), b);
    gtk_box_pack_start(GTK_BOX(cabecalho), previa, FALSE, FALSE, 0);
  }
  GtkWidget* copiar = botaoDoCabecalho("edit-copy-symbolic", "bloco_de_codigo_copiar", t("Copiar código"));
  g_signal_connect(copiar, "clicked", G_CALLBACK(aoCopiar), b);
  gtk_box_pack_start(GTK_BOX(cabecalho), copiar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(b->raiz), cabecalho, FALSE, FALSE, 0);

  // Lines never wrap: the body scrolls sideways and is as tall as the code.
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "bloco_de_codigo_rolagem");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  b->exibivel = textoExibivel(std::string(corpoDe(codigo)));
  b->cortes = cortesEmFatias(b->exibivel);
  GtkWidget* corpo = nullptr;
  if (b->cortes.size() <= 1) {
    corpo = b->texto = rotuloDoCodigo("bloco_de_codigo_texto");
    b->exibivel.clear();
    b->cortes.clear();
  } else {
    corpo = b->fatias = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(b->fatias, "bloco_de_codigo_fatias");
    b->reserva = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(b->fatias), b->reserva, FALSE, FALSE, 0);
  }
  gtk_widget_set_margin_start(corpo, 12);
  gtk_widget_set_margin_end(corpo, 12);
  gtk_widget_set_margin_bottom(corpo, 12);
  gtk_widget_set_margin_top(corpo, 4);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  gtk_box_pack_start(GTK_BOX(b->raiz), rolagem, FALSE, FALSE, 0);

  desenhar(*b);
  if (!brilho) {
    if (GtkSettings* s = gtk_settings_get_default())
      g_signal_connect_object(s, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(aoMudarOTemaDoCodigo), b->raiz,
                              GConnectFlags(0));
  }
  gtk_widget_show_all(b->raiz);
  return b->raiz;
}

} // namespace zerezi
