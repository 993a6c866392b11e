#pragma once
// What the bridge shares with its sessions and team requests.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gio/gio.h>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_pc.hpp"

namespace zerezi {

class SessaoNoPc;
class EscutaDoPc;

struct GravacaoDaPonte {
  std::mutex trava;
  std::uint64_t escrita = 0;
};

struct PonteDoPc::Interno {
  explicit Interno(PonteDoPc& d) : dono(d) {}
  ~Interno();

  PonteDoPc& dono;
  PonteDoPc::LigarOuDesligar ligarIa;
  PonteDoPc::Retrato retrato;
  PonteDoPc::Motor motor;
  OpcoesDaPonte opcoes;

  std::string arquivo; // empty until `carregar`
  std::string privada;
  bool deveSubir = false;

  GSocketService* servico = nullptr;
  int porta = 0;
  GSocket* udp = nullptr;
  GSource* fonteUdp = nullptr;

  std::shared_ptr<EscutaDoPc> escuta;
  std::set<std::shared_ptr<SessaoNoPc>> sessoes;
  // The sessions accepted at home and not yet past their hello, oldest
  // first, with the peer's address.
  struct Estranho {
    std::weak_ptr<SessaoNoPc> sessao;
    std::string endereco;
  };
  std::deque<Estranho> estranhos;
  // Keyed by the b64 of the secret, in the order issued.
  std::vector<std::pair<std::string, ConviteDaPonte>> convites;

  int pendentes = 0;
  bool aplicando = false;
  std::vector<std::shared_ptr<base::Sinal>> quemEspera;

  std::map<PonteDoPc::Id, std::function<void(const std::string&)>> ouvintesNovos;
  PonteDoPc::Id proximoOuvinte = 1;

  // Team requests, capped per computer as sessions are.
  int pedidosEmCurso = 0;
  std::deque<std::int64_t> iniciosDePedidos;

  std::uint64_t geracao = 0;
  std::shared_ptr<GravacaoDaPonte> gravacao = std::make_shared<GravacaoDaPonte>();

  std::vector<AparelhoPareado>& aparelhos() { return dono.aparelhos_; }
  void anunciarNovoAparelho(const std::string& nome);
  std::shared_ptr<SessaoNoPc> novaSessao(std::shared_ptr<CanalDaPonte> canal);
  void pedidoDaEquipe(std::shared_ptr<CanalDaPonte> canal);
  base::Tarefa<void> correrAplicacoes();
  base::Tarefa<void> aplicar();
  base::Tarefa<void> subir();
  base::Tarefa<void> descer();
  void ajustarRede();
  void fecharRede();
  base::Tarefa<void> ajustarNuvem();
  void aceitar(GSocketConnection* conexao);
  void dispensarUmEstranho();
  void descoberta();

  // Last: whatever still runs ends before the rest goes.
  base::EscopoDeTarefas tarefas;
};

} // namespace zerezi
