#include "ui/terminal/emulador_na_tela.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "base/biblioteca_dinamica.hpp"
#include "terminal_vte/entrada_terminal_vte.h"
#include "textos/idioma.hpp"
#include "ui/terminal/tema_do_terminal.hpp"

namespace zerezi {
namespace {

constexpr const char* kPluginDoTerminal = "libzerezi_terminal_vte.so";


// Opened once per process, never closed: its widgets live on.
const ZereziTerminalVte* vte() {
  static const ZereziTerminalVte* tabela = []() -> const ZereziTerminalVte* {
    const std::optional<std::string> pasta = base::pastaDaBibliotecaDe(reinterpret_cast<const void*>(&vte));
    if (!pasta) return nullptr;
    const std::string caminho = *pasta + "/" + kPluginDoTerminal;
    void* lib = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      g_message("terminal plug-in not loaded: %s", dlerror());
      return nullptr;
    }
    auto entrada = reinterpret_cast<ZereziTerminalVteEntrada>(dlsym(lib, "zerezi_terminal_vte_entrada"));
    const ZereziTerminalVte* t = entrada ? entrada(ZEREZI_TERMINAL_VTE_VERSAO) : nullptr;
    if (!t) g_message("terminal plug-in %s has no matching entry", caminho.c_str());
    return t;
  }();
  return tabela;
}

void aoDigitarNaTela(void* dados, const char* texto, size_t tamanho) {
  static_cast<EmuladorNaTela*>(dados)->digitar(std::string_view(texto, tamanho));
}

void aoRedimensionarNaTela(void* dados, int colunas, int linhas) {
  auto* e = static_cast<EmuladorNaTela*>(dados);
  if (e->aoRedimensionar) e->aoRedimensionar(colunas, linhas);
}

// VTE's text of rows [de, ate]: each row and a line break, though the last
// may come without one.
std::vector<std::string> partirEmLinhas(const char* texto, long linhas) {
  std::vector<std::string> r;
  if (!texto) return r;
  std::string_view t(texto);
  for (;;) {
    const auto fim = t.find('\n');
    r.emplace_back(t.substr(0, fim));
    if (fim == std::string_view::npos) break;
    t.remove_prefix(fim + 1);
  }
  while (static_cast<long>(r.size()) > linhas && r.back().empty()) r.pop_back();
  return r;
}

} // namespace

EmuladorNaTela::EmuladorNaTela() : memoria_(novoEmuladorEmMemoria()) {}

EmuladorNaTela::~EmuladorNaTela() {
  if (sonda_) g_source_remove(sonda_);
  if (vte_) {
    vte()->soltar(vte_.get());
    // A view still holding the widget lets go of it here.
    if (GtkWidget* pai = gtk_widget_get_parent(vte_.get())) gtk_container_remove(GTK_CONTAINER(pai), vte_.get());
  }
}

void EmuladorNaTela::escrever(std::string_view texto) {
  memoria_->escrever(texto);
  if (vte_) {
    aAlimentar_.append(texto);
    if (aAlimentar_.size() > kPendenteMaximo) cortarEnchente();
    alimentar(g_get_monotonic_time());
    return;
  }
  cauda_.append(texto);
  if (cauda_.size() > kCaudaMaxima) {
    std::size_t corte = cauda_.find('\n', cauda_.size() - kCaudaMaxima);
    corte = corte == std::string::npos ? cauda_.size() - kCaudaMaxima : corte + 1;
    cauda_.erase(0, corte);
  }
}

// VTE takes in all it was fed at its next round: a write goes at once while
// this round has room, the rest after VTE drew it, so no round is ever given
// more than one slice.
void EmuladorNaTela::alimentar(std::int64_t agora) {
  if (naVolta_ < fatia_ && !aAlimentar_.empty()) {
    const std::size_t cabe = std::min(aAlimentar_.size(), fatia_ - naVolta_);
    std::size_t n = cabe;
    // Whole characters only: a slice never ends inside a UTF-8 sequence.
    while (n < aAlimentar_.size() && n > 0 && (static_cast<unsigned char>(aAlimentar_[n]) & 0xC0) == 0x80) --n;
    if (n == 0) n = cabe;
    if (naVolta_ == 0) {
      inicioDaVolta_ = agora;
      desenhou_ = false;
    }
    vte()->escrever(vte_.get(), aAlimentar_.data(), n);
    aAlimentar_.erase(0, n);
    naVolta_ += n;
    if (aAlimentar_.empty()) aAlimentar_.shrink_to_fit();
  }
  if (naVolta_ > 0 && sonda_ == 0) {
    ultimaSonda_ = agora;
    maiorParada_ = 0;
    sonda_ = g_timeout_add(kSondaMs, &EmuladorNaTela::sondar, this);
  }
}

// Runs while a round is awaited: the longest gap between two of its calls is
// the longest stall of the loop, VTE's round among them.
int EmuladorNaTela::sondar(void* dados) {
  auto* e = static_cast<EmuladorNaTela*>(dados);
  const gint64 agora = g_get_monotonic_time();
  e->maiorParada_ = std::max(e->maiorParada_, agora - e->ultimaSonda_);
  e->ultimaSonda_ = agora;
  if (e->desenhou_ || agora - e->inicioDaVolta_ >= kEsperaMaximaUs) e->fecharVolta();
  e->alimentar(agora);
  if (e->naVolta_ > 0) return G_SOURCE_CONTINUE;
  e->sonda_ = 0;
  return G_SOURCE_REMOVE;
}

// The next round's size from this one's stall: cut in proportion when it
// ran long, grown a quarter when a full round took under half the aim. A
// round with little in it says nothing of VTE's pace.
void EmuladorNaTela::fecharVolta() {
  if (naVolta_ >= fatia_ / 2 && maiorParada_ > kParadaAlvoUs) {
    const auto ritmo = static_cast<std::size_t>(static_cast<double>(naVolta_) * kParadaAlvoUs / maiorParada_);
    fatia_ = std::max({kFatiaMinima, fatia_ / 4, std::min(fatia_, ritmo)});
  } else if (naVolta_ >= fatia_ * 3 / 4 && maiorParada_ < kParadaAlvoUs / 2) {
    fatia_ = std::min(kFatiaMaxima, fatia_ + fatia_ / 4);
  }
  naVolta_ = 0;
  maiorParada_ = 0;
  desenhou_ = false;
}

void EmuladorNaTela::aoDesenharNoVte(void* dados) {
  auto* e = static_cast<EmuladorNaTela*>(dados);
  e->desenhou_ = true;
  if (e->aoMudarNaTela) e->aoMudarNaTela();
}

// The shell writes faster than VTE draws: the screen skips to the last
// stretch, from a line's start, and says how much it skipped. The lines
// themselves are all in the plain buffer.
void EmuladorNaTela::cortarEnchente() {
  std::size_t corte = aAlimentar_.find('\n', aAlimentar_.size() - kPendenteAposCorte);
  corte = corte == std::string::npos ? aAlimentar_.size() - kPendenteAposCorte : corte + 1;
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < corte; ++i)
    if ((static_cast<unsigned char>(aAlimentar_[i]) & 0xC0) != 0x80) ++caracteres;
  const std::string aviso = "\x1b[0m\r\n\x1b[2m[… " + std::to_string(caracteres) + " " +
                            t("caracteres da saída passaram rápido demais para a tela; o fim continua abaixo") +
                            " …]\x1b[0m\r\n";
  aAlimentar_.replace(0, corte, aviso);
}

void EmuladorNaTela::limpar() {
  memoria_->limpar();
  cauda_.clear();
  aAlimentar_.clear();
  if (vte_) vte()->limpar(vte_.get());
}

int EmuladorNaTela::colunas() const { return vte_ ? vte()->colunas(vte_.get()) : memoria_->colunas(); }
int EmuladorNaTela::linhas() const { return vte_ ? vte()->linhas(vte_.get()) : memoria_->linhas(); }

// VTE reads what it is fed later, on the main loop: the lines written so
// far come from the plain buffer, which keeps pace with every write.
std::vector<std::string> EmuladorNaTela::ultimasLinhas(int n) const { return memoria_->ultimasLinhas(n); }

std::vector<std::string> EmuladorNaTela::linhasNaTela(int n) const {
  if (!vte_ || n <= 0) return {};
  const long ate = vte()->linhaDoCursor(vte_.get());
  const long de = std::max(vte()->primeiraLinha(vte_.get()), ate - n + 1);
  char* texto = vte()->texto(vte_.get(), de, ate);
  auto r = partirEmLinhas(texto, ate - de + 1);
  g_free(texto);
  if (r.size() > static_cast<std::size_t>(n)) r.erase(r.begin(), r.end() - n);
  return r;
}

GtkWidget* EmuladorNaTela::widget() {
  if (vte_) return vte_.get();
  const ZereziTerminalVte* t = vte();
  if (!t) return nullptr;
  GtkWidget* w = t->criar(kRolagem, kMargem, aoDigitarNaTela, aoRedimensionarNaTela, aoDesenharNoVte, this);
  vte_.reset(GTK_WIDGET(g_object_ref_sink(w)));
  if (!cauda_.empty()) {
    aAlimentar_ = std::move(cauda_);
    alimentar(g_get_monotonic_time());
  }
  cauda_ = std::string();
  return w;
}

void EmuladorNaTela::aplicarTema(Brilho brilho) {
  if (!vte_) return;
  const TemaDoTerminal& tema = temaDoTerminal(brilho);
  ZereziVteCores c{.frente = tema.frente, .fundo = tema.fundo, .cursor = tema.cursor, .selecao = tema.selecao,
                   .paleta = {}};
  std::copy(tema.paleta.begin(), tema.paleta.end(), c.paleta);
  vte()->definirCores(vte_.get(), &c);
}

std::optional<LinhaTocada> EmuladorNaTela::linhaEm(double x, double y) const {
  if (!vte_) return std::nullopt;
  long linha = 0, coluna = 0;
  if (!vte()->celula(vte_.get(), x, y, &linha, &coluna)) return std::nullopt;
  if (linha < vte()->primeiraLinha(vte_.get())) return std::nullopt;
  char* texto = vte()->texto(vte_.get(), linha, linha);
  auto linhas = partirEmLinhas(texto, 1);
  g_free(texto);
  return LinhaTocada{linhas.empty() ? std::string() : linhas.front(), static_cast<int>(coluna)};
}

EmuladorNaTela* EmuladorNaTela::de(EmuladorDeTerminal& emulador) { return dynamic_cast<EmuladorNaTela*>(&emulador); }

void instalarEmuladorDeTerminal() {
  definirFabricaDeEmulador([]() -> std::unique_ptr<EmuladorDeTerminal> { return std::make_unique<EmuladorNaTela>(); });
}

} // namespace zerezi
