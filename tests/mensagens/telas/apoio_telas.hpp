#pragma once
// The fixture the inbox screens' GUI tests share: a private bus and GTK once
// per suite; per test a fresh signed-in account whose inbox the fake account
// service serves, the process's inbox state loaded over it, and a window.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GTestDBus GTestDBus;

namespace zerezi {
class BancoMensagens;
class PilhaDePaginas;
class MensagensEstado;
struct MensagemMsg;
} // namespace zerezi

namespace teste {

inline std::int64_t agora() { return static_cast<std::int64_t>(std::time(nullptr)); }

class CaixaNaTela : public EstadoTeste {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  void SetUp() override;
  void TearDown() override;

  // What a suite changes. The account's name only needs to differ between the
  // tests of one process: the inbox state keeps its caches per account.
  virtual std::string prefixoDaConta() const { return "u"; }
  virtual nlohmann::json contasDaCaixa() const;
  virtual std::pair<int, int> tamanhoDaJanela() const { return {900, 760}; }
  // More of the fake service, before the inbox state loads over it.
  virtual void prepararServico() {}
  // A suite's own undoing, around the window's end and before the inbox
  // state and the store go.
  virtual void antesDeFecharAJanela() {}
  virtual void depoisDeFecharAJanela() {}

  static zerezi::MensagensEstado& mensagens();
  std::shared_ptr<zerezi::BancoMensagens> banco();

  // A text message of "whatsapp:1" written straight to the store: the
  // customer's, the app's, or an internal note.
  zerezi::MensagemMsg guardarMensagem(const std::string& conversa, const std::string& id, std::int64_t ts,
                                      bool minha, const std::string& texto, bool interna = false);

  GtkWidget* w(const std::string& nome) const;
  bool visivel(const std::string& nome) const;
  // Whether the window shows a notice reading `texto`.
  bool avisou(const std::string& texto) const;
  // The texts of the open thread's bubbles, oldest first.
  std::vector<std::string> baloes() const;
  std::string nomeNoCabecalho() const;

  static inline GTestDBus* barramento = nullptr;
  fakes::ServicoDeConta servico;
  fakes::ServicoDeConta::CaixaDeMensagens* caixa = nullptr;
  std::string endereco;
  std::string conta;
  GtkWidget* janela = nullptr;
};

// The same, the window holding a page stack that is the root navigator, a
// background page ("pagina-de-fundo") at its bottom: for screens that push
// pages. A suite's own undoing calls these before or after its own.
class CaixaComPilha : public CaixaNaTela {
protected:
  CaixaComPilha();
  ~CaixaComPilha() override;
  void SetUp() override;
  void antesDeFecharAJanela() override;
  void depoisDeFecharAJanela() override;

  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
};

} // namespace teste
