#include "mensagens/telas/gravador_de_voz.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib-object.h>
#include <glib.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "base/biblioteca_dinamica.hpp"

namespace zerezi {

namespace gravador_de_voz_detalhe {

// GStreamer is opened on the first recording, as the audio player does, and
// reached through these few functions only; its objects stay opaque here.
constexpr int kNulo = 1, kPronto = 2, kTocando = 4; // GstState
constexpr int kFalhou = 0;                  // GstStateChangeReturn
constexpr int kFim = 1 << 0, kErro = 1 << 1; // GstMessageType
constexpr std::uint64_t kNada = 0;          // GstClockTime

struct Gst {
  int (*iniciada)();
  int (*iniciar)(int*, char***, GError**);
  void* (*lancar)(const char*, GError**);
  void* (*porNome)(void*, const char*);
  int (*mudarEstado)(void*, int);
  int (*lerEstado)(void*, int*, int*, std::uint64_t);
  int (*enviarEvento)(void*, void*);
  void* (*eventoDeFim)();
  void* (*barramento)(void*);
  void* (*retirar)(void*, std::uint64_t, int);
  void (*soltarMensagem)(void*);
  void (*soltar)(void*);
  void* (*fabrica)(const char*);
  void (*lerErro)(void*, GError**, char**);
  GQuark (*dominioDeRecurso)();
};

const Gst* carregar() {
  void* lib = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static Gst g;
  const bool ok = base::resolverSimbolo(lib, "gst_is_initialized", g.iniciada) &&
                  base::resolverSimbolo(lib, "gst_init_check", g.iniciar) &&
                  base::resolverSimbolo(lib, "gst_parse_launch", g.lancar) &&
                  base::resolverSimbolo(lib, "gst_bin_get_by_name", g.porNome) &&
                  base::resolverSimbolo(lib, "gst_element_set_state", g.mudarEstado) &&
                  base::resolverSimbolo(lib, "gst_element_get_state", g.lerEstado) &&
                  base::resolverSimbolo(lib, "gst_element_send_event", g.enviarEvento) &&
                  base::resolverSimbolo(lib, "gst_event_new_eos", g.eventoDeFim) &&
                  base::resolverSimbolo(lib, "gst_element_get_bus", g.barramento) &&
                  base::resolverSimbolo(lib, "gst_bus_timed_pop_filtered", g.retirar) &&
                  base::resolverSimbolo(lib, "gst_mini_object_unref", g.soltarMensagem) &&
                  base::resolverSimbolo(lib, "gst_object_unref", g.soltar) &&
                  base::resolverSimbolo(lib, "gst_element_factory_find", g.fabrica) &&
                  base::resolverSimbolo(lib, "gst_message_parse_error", g.lerErro) &&
                  base::resolverSimbolo(lib, "gst_resource_error_quark", g.dominioDeRecurso);
  if (!ok) return nullptr;
  if (!g.iniciada() && !g.iniciar(nullptr, nullptr, nullptr)) return nullptr;
  return &g;
}

const Gst* gst() {
  static const Gst* g = carregar();
  return g;
}

constexpr const char* kPrefixo = "p";

std::string base() { return pastaSoDoUsuario("zerezi-gravacoes"); }

// GstResourceError codes that mean the device itself would not open.
constexpr int kNaoAchado = 3, kOcupado = 4, kAbrirLeitura = 5, kAbrirLeituraEscrita = 7, kSemAutorizacao = 15;

// The source alone, opened and closed again: a sound server that is not
// there, or a device refused, fails here rather than inside the pipeline.
bool fonteAbre(const Gst& g, const std::string& descricao) {
  GError* erro = nullptr;
  void* fonte = g.lancar(descricao.c_str(), &erro);
  if (erro) g_error_free(erro);
  if (!fonte) return false;
  const bool abriu = g.mudarEstado(fonte, kPronto) != kFalhou;
  g.mudarEstado(fonte, kNulo);
  g.soltar(fonte);
  return abriu;
}

// The AAC encoder this computer has: the FFmpeg one, else VisualOn's.
const char* codificadorAac(const Gst& g) {
  for (const char* nome : {"avenc_aac", "voaacenc"}) {
    if (void* f = g.fabrica(nome)) {
      g.soltar(f);
      return nome;
    }
  }
  return nullptr;
}

void apagarPasta(const std::string& pasta) {
  if (DIR* d = opendir(pasta.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string nome = e->d_name;
      if (nome == "." || nome == "..") continue;
      unlink((pasta + "/" + nome).c_str());
    }
    closedir(d);
  }
  rmdir(pasta.c_str());
}

// The pid a folder name "p<pid>-XXXXXX" carries, or 0.
pid_t donoDe(const std::string& nome) {
  if (nome.size() < 3 || nome[0] != 'p') return 0;
  const auto traco = nome.find('-');
  if (traco == std::string::npos || traco == 1) return 0;
  pid_t pid = 0;
  for (std::size_t i = 1; i < traco; ++i) {
    if (nome[i] < '0' || nome[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (nome[i] - '0');
  }
  return pid;
}

} // namespace gravador_de_voz_detalhe

std::string& fonteDaGravacao() {
  static auto* f = new std::string("pulsesrc");
  return *f;
}

std::string pastaSoDoUsuario(const std::string& nome) {
  const char* runtime = g_get_user_runtime_dir();
  std::string raiz = runtime && *runtime ? runtime : g_get_user_cache_dir();
  const std::string pasta = raiz + "/" + nome;
  // The cache folder may not exist yet (a new account) or may have been
  // cleaned while the app runs.
  if (g_mkdir_with_parents(raiz.c_str(), 0700) != 0) return {};
  if (mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Checked through the opened folder itself, so a link put in its place
  // between the two steps is refused too.
  const int fd = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
  if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0700) == 0;
  close(fd);
  return ok ? pasta : std::string();
}

std::string pastaDasGravacoes() {
  using namespace gravador_de_voz_detalhe;
  static std::string pasta;
  if (!pasta.empty() && access(pasta.c_str(), F_OK) == 0) return pasta;
  const std::string b = base();
  if (b.empty()) return {};
  std::string modelo = b + "/" + kPrefixo + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(modelo.data())) return {};
  pasta = modelo;
  return pasta;
}

std::string novoArquivoDeGravacao(const std::string& prefixo) {
  const std::string pasta = pastaDasGravacoes();
  if (pasta.empty()) throw std::runtime_error("sem pasta para gravações");
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return pasta + "/" + prefixo + std::to_string(us) + ".m4a";
}

void apagarGravacao(const std::string& caminho) {
  const std::string pasta = pastaDasGravacoes();
  if (caminho.empty() || pasta.empty() || !caminho.starts_with(pasta + "/") ||
      caminho.find("/..") != std::string::npos)
    return;
  unlink(caminho.c_str());
}

void limparGravacoesAntigas() {
  using namespace gravador_de_voz_detalhe;
  const std::string b = base();
  if (b.empty()) return;
  DIR* d = opendir(b.c_str());
  if (!d) return;
  std::vector<std::string> velhas;
  while (dirent* e = readdir(d)) {
    const std::string nome = e->d_name;
    if (nome == "." || nome == "..") continue;
    const pid_t pid = donoDe(nome);
    // A folder of a process still alive stays; anything else is left over.
    if (pid > 0 && (kill(pid, 0) == 0 || errno == EPERM)) continue;
    velhas.push_back(b + "/" + nome);
  }
  closedir(d);
  for (const auto& v : velhas) {
    struct stat st {};
    if (lstat(v.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      apagarPasta(v);
    else
      unlink(v.c_str());
  }
}

struct GravadorDeVoz::Estado {
  void* tubo = nullptr;
  std::string caminho;

  void soltar() {
    if (!tubo) return;
    const auto* g = gravador_de_voz_detalhe::gst();
    g->mudarEstado(tubo, gravador_de_voz_detalhe::kNulo);
    g->soltar(tubo);
    tubo = nullptr;
  }
  ~Estado() { soltar(); }

  // Takes the first message of these kinds waiting on the bus; true when
  // one was. For an error, `daFonte` tells whether it says a device would
  // not open.
  bool retirar(int tipos, bool* daFonte = nullptr) {
    using namespace gravador_de_voz_detalhe;
    const auto* g = gst();
    void* bus = g->barramento(tubo);
    if (!bus) return false;
    void* m = g->retirar(bus, kNada, tipos);
    g->soltar(bus);
    if (!m) return false;
    if (daFonte) {
      GError* erro = nullptr;
      g->lerErro(m, &erro, nullptr);
      if (erro) {
        const int c = erro->code;
        *daFonte = erro->domain == g->dominioDeRecurso() &&
                   (c == kNaoAchado || c == kOcupado || c == kAbrirLeitura || c == kAbrirLeituraEscrita ||
                    c == kSemAutorizacao);
        g_error_free(erro);
      }
    }
    g->soltarMensagem(m);
    return true;
  }
};

GravadorDeVoz::GravadorDeVoz() : e_(std::make_shared<Estado>()) {}

GravadorDeVoz::~GravadorDeVoz() { descartar(); }

bool GravadorDeVoz::gravando() const { return e_->tubo != nullptr; }

base::Tarefa<void> GravadorDeVoz::iniciar(std::string caminho) {
  using namespace gravador_de_voz_detalhe;
  const Gst* g = gst();
  if (!g) throw std::runtime_error("GStreamer ausente");
  auto e = e_;
  e->soltar();
  const std::string fonte = fonteDaGravacao();
  if (!fonteAbre(*g, fonte)) throw FonteDeAudioIndisponivel("fonte de áudio indisponível");
  const char* codificador = codificadorAac(*g);
  if (!codificador) throw std::runtime_error("sem codificador AAC");
  // The parser hands the muxer AAC with its stream header, so players that
  // read the file's codec data see AAC-LC at 16 kHz mono.
  const std::string descricao = fonte +
                                " ! audioconvert ! audioresample ! audio/x-raw,rate=16000,channels=1 ! " +
                                codificador + " bitrate=48000 ! aacparse ! mp4mux ! filesink name=destino";
  GError* erro = nullptr;
  void* tubo = g->lancar(descricao.c_str(), &erro);
  if (erro) {
    g_error_free(erro);
    if (tubo) g->soltar(tubo);
    throw std::runtime_error("gravação indisponível");
  }
  if (!tubo) throw std::runtime_error("gravação indisponível");
  e->tubo = tubo;
  void* destino = g->porNome(tubo, "destino");
  if (!destino) {
    e->soltar();
    throw std::runtime_error("gravação indisponível");
  }
  g_object_set(destino, "location", caminho.c_str(), nullptr);
  g->soltar(destino);
  e->caminho = caminho;
  if (g->mudarEstado(tubo, kTocando) == kFalhou) {
    e->soltar();
    throw std::runtime_error("gravação indisponível");
  }
  // A live source reaches playing without prerolling; an error (no sound
  // server, no device) arrives on the bus instead.
  for (int i = 0; i < 100; ++i) {
    if (e->tubo != tubo) throw std::runtime_error("gravação interrompida");
    bool daFonte = false;
    if (e->retirar(kErro, &daFonte)) {
      e->soltar();
      if (daFonte) throw FonteDeAudioIndisponivel("fonte de áudio indisponível");
      throw std::runtime_error("gravação indisponível");
    }
    int estado = 0, pendente = 0;
    if (g->lerEstado(tubo, &estado, &pendente, kNada) == kFalhou) {
      e->soltar();
      throw std::runtime_error("gravação indisponível");
    }
    if (estado == kTocando) co_return;
    co_await base::esperar(std::chrono::milliseconds(30));
  }
  e->soltar();
  throw std::runtime_error("gravação indisponível");
}

base::Tarefa<std::string> GravadorDeVoz::parar() {
  using namespace gravador_de_voz_detalhe;
  auto e = e_;
  if (!e->tubo) co_return std::string();
  void* tubo = e->tubo;
  const std::string caminho = e->caminho;
  const Gst* g = gst();
  // The end of stream makes the muxer write the file's index.
  g->enviarEvento(tubo, g->eventoDeFim());
  for (int i = 0; i < 150 && e->tubo == tubo; ++i) {
    if (e->retirar(kFim | kErro)) break;
    co_await base::esperar(std::chrono::milliseconds(20));
  }
  if (e->tubo == tubo) e->soltar();
  co_return caminho;
}

void GravadorDeVoz::descartar() { e_->soltar(); }

} // namespace zerezi
