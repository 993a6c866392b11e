#include "data/preferencias/armazem_de_preferencias.hpp"

#include <limits>
#include <stdexcept>

#include <glib.h>
#include <glib/gstdio.h>
#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "data/arquivo_atomico.hpp"

namespace zerezi {

struct ArmazemDePreferencias::Espera {
  std::uint64_t versao = 0;
  std::coroutine_handle<> h;
  std::exception_ptr erro;
  guint fonte = 0;
  bool acordada = false;
};

// Lives in the awaiting frame, so a destroyed frame takes its wake-up with it.
class ArmazemDePreferencias::AguardaVersao {
public:
  AguardaVersao(ArmazemDePreferencias* dono, std::uint64_t versao) : dono_(dono) { espera_.versao = versao; }
  AguardaVersao(const AguardaVersao&) = delete;
  AguardaVersao& operator=(const AguardaVersao&) = delete;
  ~AguardaVersao() {
    if (espera_.fonte) g_source_remove(espera_.fonte);
    if (registrada_ && !espera_.acordada) dono_->esperas_.erase(posicao_);
  }

  bool await_ready() const noexcept { return dono_->versaoNoDisco_ >= espera_.versao; }
  void await_suspend(std::coroutine_handle<> h) {
    espera_.h = h;
    posicao_ = dono_->esperas_.insert(dono_->esperas_.end(), &espera_);
    registrada_ = true;
  }
  void await_resume() const {
    if (espera_.erro) std::rethrow_exception(espera_.erro);
  }

private:
  ArmazemDePreferencias* dono_;
  Espera espera_;
  std::list<Espera*>::iterator posicao_;
  bool registrada_ = false;
};

namespace {

std::optional<ValorDePreferencia> valorDe(const nlohmann::json& j) {
  if (j.is_string()) return ValorDePreferencia(j.get<std::string>());
  if (j.is_boolean()) return ValorDePreferencia(j.get<bool>());
  if (j.is_number_unsigned()) {
    auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return ValorDePreferencia(static_cast<std::int64_t>(u));
  }
  if (j.is_number_integer()) return ValorDePreferencia(j.get<std::int64_t>());
  if (j.is_number_float()) return ValorDePreferencia(j.get<double>());
  if (j.is_array()) {
    std::vector<std::string> itens;
    for (const auto& item : j) {
      if (!item.is_string()) return std::nullopt;
      itens.push_back(item.get<std::string>());
    }
    return ValorDePreferencia(std::move(itens));
  }
  return std::nullopt;
}

std::string pastaDe(const std::string& caminho) {
  gchar* pasta = g_path_get_dirname(caminho.c_str());
  std::string r = pasta;
  g_free(pasta);
  return r;
}

} // namespace

std::string ArmazemDePreferencias::codificar(const std::map<std::string, ValorDePreferencia>& valores) {
  nlohmann::json objeto = nlohmann::json::object();
  for (const auto& [chave, valor] : valores) {
    std::visit([&](const auto& v) { objeto[chave] = v; }, valor);
  }
  return objeto.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::map<std::string, ValorDePreferencia> ArmazemDePreferencias::decodificar(const std::string& texto) {
  auto j = nlohmann::json::parse(texto);
  if (!j.is_object()) throw std::runtime_error("configurações não são um objeto JSON");
  std::map<std::string, ValorDePreferencia> valores;
  for (const auto& [chave, valor] : j.items()) {
    if (auto v = valorDe(valor)) valores.emplace(chave, std::move(*v));
  }
  return valores;
}

base::Tarefa<std::unique_ptr<ArmazemDePreferencias>> ArmazemDePreferencias::abrir(std::string caminho) {
  struct Lido {
    bool existe = false;
    std::string texto;
  };
  // Named before awaiting: g++ 12 destroys a capturing closure twice when it
  // is a temporary of the co_await expression.
  auto leitura = base::emTrabalhador([caminho] {
    Lido r;
    g_mkdir_with_parents(pastaDe(caminho).c_str(), 0700);
    gchar* conteudo = nullptr;
    gsize tamanho = 0;
    GError* erro = nullptr;
    if (g_file_get_contents(caminho.c_str(), &conteudo, &tamanho, &erro)) {
      r.existe = true;
      r.texto.assign(conteudo, tamanho);
      g_free(conteudo);
    } else {
      bool ausente = g_error_matches(erro, G_FILE_ERROR, G_FILE_ERROR_NOENT);
      std::string motivo = erro->message;
      g_error_free(erro);
      if (!ausente) throw std::runtime_error("não foi possível ler as configurações: " + motivo);
    }
    return r;
  });
  auto lido = co_await leitura;

  std::map<std::string, ValorDePreferencia> valores;
  if (lido.existe) {
    bool invalido = false;
    try {
      valores = decodificar(lido.texto);
    } catch (const std::exception&) {
      invalido = true;
    }
    if (invalido) {
      auto guardar = ArquivoAtomico::preservarInvalido(caminho);
      auto copia = co_await std::move(guardar);
      g_warning("[preferencias] configurações ilegíveis guardadas em %s; começando do zero", copia.c_str());
    }
  }
  co_return std::make_unique<ArmazemDePreferencias>(std::move(caminho), std::move(valores));
}

ArmazemDePreferencias::ArmazemDePreferencias(std::string caminho, std::map<std::string, ValorDePreferencia> valores)
    : caminho_(std::move(caminho)), valores_(std::move(valores)) {}

ArmazemDePreferencias::~ArmazemDePreferencias() {
  auto fechado = std::make_exception_ptr(std::runtime_error("configurações fechadas antes de gravar"));
  acordar(std::numeric_limits<std::uint64_t>::max(), fechado);
}

std::optional<std::string> ArmazemDePreferencias::texto(const std::string& chave) const {
  auto it = valores_.find(chave);
  if (it == valores_.end()) return std::nullopt;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<bool> ArmazemDePreferencias::booleano(const std::string& chave) const {
  auto it = valores_.find(chave);
  if (it == valores_.end()) return std::nullopt;
  if (auto* v = std::get_if<bool>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::int64_t> ArmazemDePreferencias::inteiro(const std::string& chave) const {
  auto it = valores_.find(chave);
  if (it == valores_.end()) return std::nullopt;
  if (auto* v = std::get_if<std::int64_t>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<double> ArmazemDePreferencias::real(const std::string& chave) const {
  auto it = valores_.find(chave);
  if (it == valores_.end()) return std::nullopt;
  if (auto* v = std::get_if<double>(&it->second)) return *v;
  if (auto* v = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*v);
  return std::nullopt;
}

std::optional<std::vector<std::string>> ArmazemDePreferencias::lista(const std::string& chave) const {
  auto it = valores_.find(chave);
  if (it == valores_.end()) return std::nullopt;
  if (auto* v = std::get_if<std::vector<std::string>>(&it->second)) return *v;
  return std::nullopt;
}

bool ArmazemDePreferencias::contem(const std::string& chave) const { return valores_.count(chave) != 0; }

std::set<std::string> ArmazemDePreferencias::chaves() const {
  std::set<std::string> r;
  for (const auto& [chave, _] : valores_) r.insert(chave);
  return r;
}

base::Tarefa<void> ArmazemDePreferencias::gravar(const std::string& chave, ValorDePreferencia valor) {
  valores_[chave] = std::move(valor);
  ++versao_;
  agendarGravacao();
  return aguardar(versao_);
}

base::Tarefa<void> ArmazemDePreferencias::remover(const std::string& chave) {
  if (valores_.erase(chave) != 0) {
    ++versao_;
    agendarGravacao();
  }
  return aguardar(versao_);
}

base::Tarefa<void> ArmazemDePreferencias::persistido() { return aguardar(versao_); }

base::Tarefa<void> ArmazemDePreferencias::aguardar(std::uint64_t versao) {
  // A write that already failed and was not followed by another reports its error.
  if (versao > versaoNoDisco_ && versao <= versaoQueFalhou_ && erroDaFalha_) std::rethrow_exception(erroDaFalha_);
  co_await AguardaVersao(this, versao);
}

void ArmazemDePreferencias::agendarGravacao() {
  if (gravando_) return;
  gravando_ = true;
  tarefas_.disparar(gravarEmOrdem(), "gravar configurações");
}

base::Tarefa<void> ArmazemDePreferencias::gravarEmOrdem() {
  // Each pass writes the whole current state, so writes made meanwhile are
  // folded into the next pass and the disk never goes back in time.
  while (versaoNoDisco_ < versao_) {
    const auto versao = versao_;
    const auto texto = codificar(valores_);
    std::vector<std::uint8_t> bytes(texto.begin(), texto.end());
    OpcoesDeGravacao opcoes;
    opcoes.modoPosix = 0600;
    std::exception_ptr erro;
    try {
      auto escrita = ArquivoAtomico::gravarBytes(caminho_, std::move(bytes), std::move(opcoes));
      co_await std::move(escrita);
    } catch (...) {
      erro = std::current_exception();
    }
    if (erro) {
      versaoQueFalhou_ = versao;
      erroDaFalha_ = erro;
      acordar(versao, erro);
      if (versao_ == versao) break;
    } else {
      versaoNoDisco_ = versao;
      acordar(versao, nullptr);
    }
  }
  gravando_ = false;
}

void ArmazemDePreferencias::acordar(std::uint64_t ate, std::exception_ptr erro) {
  for (auto it = esperas_.begin(); it != esperas_.end();) {
    Espera* e = *it;
    if (e->versao > ate) {
      ++it;
      continue;
    }
    it = esperas_.erase(it);
    e->acordada = true;
    e->erro = erro;
    // Resumed from the loop, never inside the writer's own frame.
    e->fonte = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer dado) -> gboolean {
          auto* espera = static_cast<Espera*>(dado);
          espera->fonte = 0;
          espera->h.resume();
          return G_SOURCE_REMOVE;
        },
        e, nullptr);
  }
}

} // namespace zerezi
