#pragma once
// The inbox state's own fields, shared by the files that implement it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "mensagens/estado/avisos_de_mensagens.hpp"
#include "mensagens/estado/fila_de_mensagens.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"

namespace zerezi {

struct MensagensEstado::Dados {
  Ganchos ganchos;
  Relogio relogio;
  bool ligado = false;
  bool ouvindo = false;
  bool carregado = false;
  std::uint64_t revisao = 0;
  std::int64_t naoLidas = 0;
  std::int64_t geracao = 0;
  std::string aparelho;
  std::optional<std::string> idDaContaAtual;
  std::vector<ContaMensageiro> contas;
  std::vector<ValorJson> objetosDasContas; // the same accounts, as sent
  void definirContas(std::vector<ContaMensageiro> novas);
  std::map<std::string, std::map<std::string, ValorJson, std::less<>>, std::less<>> atribuicoes;
  std::map<std::string, ValorJson, std::less<>> estadoDasContas;
  // Stops the periodic reload and every wait of the receiver; renewed by ligar.
  base::Cancelamento paradas;

  // The signed-in account's device key and store.
  std::optional<std::pair<std::string, std::string>> chavePrivada; // (account id, seed)
  std::shared_ptr<BancoMensagens> banco;

  // ---- queue ----
  std::int64_t versao = -1;
  std::optional<std::int64_t> receptorDaGeracao;
  std::map<std::int64_t, int> tentativasPorEvento;
  PresencaDaFila presenca;
  std::optional<base::Cancelamento> expiracaoDaPresenca;

  // ---- events ----
  std::shared_ptr<base::Sinal> filaDeAplicacao;

  // ---- views, typing, notices ----
  struct Vista {
    std::string conta, conversa;
    SessaoDeMensagens sessao;
  };
  std::optional<std::string> contaPrincipal, conversaPrincipal;
  std::map<const void*, Vista> vistasAbertas;
  struct DigitacaoLocal {
    const void* vista;
    ContaMensageiro conta;
    std::string conversa, estado;
    SessaoDeMensagens sessao;
    std::string ultima;
    double vence;
  };
  std::vector<DigitacaoLocal> digitacoesLocais; // in insertion order
  struct Publicada {
    ContaMensageiro conta;
    std::string conversa;
    double em;
    std::string estado;
    SessaoDeMensagens sessao;
  };
  std::map<std::pair<std::string, std::string>, Publicada> digitacoesPublicadas;
  std::optional<base::Cancelamento> conferenciaDasDigitacoes;
  AvisosDados avisosDados;
  std::map<std::int64_t, std::pair<std::string, std::string>> linksDosAvisos; // id → (link, signed-in id)

  double agora() const;
  base::Tarefa<void> esperar(std::chrono::milliseconds ms, base::Cancelamento c) const;
};

namespace mensagens_estado_detalhe {
// The signed-in account id now, as the inbox's guard reads it.
std::string contaAtual();
// Reports a message read to its channel; a failure never reaches the caller.
base::Tarefa<void> relatarLeitura(SessaoDeMensagens sessao, ContaMensageiro conta, std::string conversa,
                                  std::string mensagem, std::string aparelho);
} // namespace mensagens_estado_detalhe

} // namespace zerezi
