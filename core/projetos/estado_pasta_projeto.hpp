#pragma once
// Whether the folders of local projects are still there, tested in the
// background on the main loop.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

// Presence of a local project's folder (times in ms).
struct EstadoDaPasta {
  std::int64_t verificadaEm = 0;
  std::optional<std::int64_t> ausenteDesde;

  static constexpr std::int64_t kSeteDias = 604800000;

  // Never fails: an invalid value gives none.
  static std::optional<EstadoDaPasta> fromJson(const nlohmann::json& valor);
  nlohmann::json toJson() const;
  // A folder that has conversations is never archived; one without is after
  // seven days missing.
  bool arquivarSemConversas(bool temConversas, std::int64_t agoraMs) const;
};

// True: a directory is there (links followed); false: nothing, or something
// else; none: undetermined (permissions, a file where a parent should be).
// File-system errors never fail it.
base::Tarefa<std::optional<bool>> conferirDiretorio(std::string caminho);

namespace detalhe {

// The waiting half of a shared answer: resumed from an idle of the main
// loop, never inside the frame that settles it.
class RetomadaNoLaco {
public:
  RetomadaNoLaco() = default;
  RetomadaNoLaco(const RetomadaNoLaco&) = delete;
  RetomadaNoLaco& operator=(const RetomadaNoLaco&) = delete;
  void agendar();

protected:
  ~RetomadaNoLaco();
  std::coroutine_handle<> h_;

private:
  static int retomar(void* dado);
  GSource* fonte_ = nullptr;
};

} // namespace detalhe

// One answer that several waiters share.
template <typename T>
class RespostaCompartilhada {
public:
  class Aguardador : public detalhe::RetomadaNoLaco {
  public:
    explicit Aguardador(RespostaCompartilhada& r) noexcept : r_(&r) {}
    ~Aguardador() { std::erase(r_->aguardando_, this); }
    bool await_ready() const noexcept { return r_->pronta_; }
    void await_suspend(std::coroutine_handle<> h) {
      h_ = h;
      r_->aguardando_.push_back(this);
    }
    T await_resume() const {
      if (r_->erro_) std::rethrow_exception(r_->erro_);
      return r_->valor_;
    }

  private:
    RespostaCompartilhada* r_;
  };

  bool pronta() const noexcept { return pronta_; }
  void cumprir(T valor) {
    if (pronta_) return;
    valor_ = std::move(valor);
    soltar();
  }
  void falhar(std::exception_ptr erro) {
    if (pronta_) return;
    erro_ = std::move(erro);
    soltar();
  }
  Aguardador operator co_await() noexcept { return Aguardador(*this); }

private:
  void soltar() {
    pronta_ = true;
    auto lista = std::exchange(aguardando_, {});
    for (auto* a : lista) a->agendar();
  }
  bool pronta_ = false;
  T valor_{};
  std::exception_ptr erro_;
  std::vector<Aguardador*> aguardando_;
};

// Tests each folder at most once a minute per key; callers asking while a
// test runs share it.
class ConferidorDePastas {
public:
  using Teste = std::function<base::Tarefa<std::optional<bool>>(std::string caminho)>;
  // Microseconds; the wall clock unless told.
  using Relogio = std::function<std::int64_t()>;

  explicit ConferidorDePastas(Teste conferirPasta = {}, Relogio agora = {});

  static constexpr std::int64_t kIntervaloUs = 60'000'000;

  // None when the key was tested less than a minute ago or the checker was
  // cleared meanwhile.
  base::Tarefa<std::optional<bool>> conferir(std::string chave, std::string caminho);
  // Answers of tests under way are dropped.
  void clear();

  std::int64_t agoraUs() const { return agora_(); }
  int geracao() const { return geracao_; }

private:
  using Pendente = RespostaCompartilhada<std::optional<bool>>;
  base::Tarefa<void> testar(std::string chave, std::string caminho, int geracao, std::shared_ptr<Pendente> pendente);

  Teste conferirPasta_;
  Relogio agora_;
  std::map<std::string, std::int64_t> ultimaConferencia_;
  std::map<std::string, std::shared_ptr<Pendente>> emAndamento_;
  int geracao_ = 0;
  base::EscopoDeTarefas tarefas_;
};

} // namespace zerezi
