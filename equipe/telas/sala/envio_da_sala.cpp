// Sending from the room page: the body and its client id, the pending copy
// from sending to sent or failed, sending again, the typing notices and
// forwarding to another room of the team.
#include <glib.h>

#include <atomic>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

using nlohmann::json;
namespace campo = base::campo;
using namespace std::chrono_literals;

namespace envio_da_sala_detalhe {

std::string emBase36(std::uint64_t v) {
  static constexpr char kDigitos[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (v == 0) return "0";
  std::string r;
  while (v > 0) {
    r.insert(r.begin(), kDigitos[v % 36]);
    v /= 36;
  }
  return r;
}

// A post nobody waits for; its failure changes nothing. It outlives the
// page, so a page closing still tells the room the person stopped typing.
void postarSemEsperar(std::string caminho, json corpo, const char* oque) {
  base::disparar([](std::string caminho, json corpo) -> base::Tarefa<void> {
    try {
      auto pedido = EquipeApi::pedir("POST", std::move(caminho), std::move(corpo));
      co_await std::move(pedido);
    } catch (...) {
    }
  }(std::move(caminho), std::move(corpo)), oque);
}

} // namespace envio_da_sala_detalhe
namespace eds = envio_da_sala_detalhe;

std::string EstadoDaSala::_novoCid(std::int64_t agoraUs) {
  // Two ids of the same microsecond still differ.
  static std::atomic<std::uint64_t> contador{0};
  const std::uint64_t n = ++contador;
  return "c" + eds::emBase36(static_cast<std::uint64_t>(std::max<std::int64_t>(agoraUs, 0))) + eds::emBase36(n);
}

std::string EstadoDaSala::_novoCid() const { return _novoCid(agoraUs()); }

base::Tarefa<void> EstadoDaSala::_enviar() {
  const std::string texto = base::aparar(_texto);
  if (texto.empty() && _anexos.empty()) co_return;
  const std::string cid = _novoCid();
  json corpo = {{"texto", texto}, {"mencoes", json(_mencoes)}, {"anexos", json(_anexos)}, {"cid", cid}};
  if (_respondeA) corpo["responde_a"] = *_respondeA;

  const auto [euId, euNome] = pessoa();
  json resumo = json::array();
  for (const auto& a : _anexos) resumo.push_back({{"nome", a.value("nome", json(""))}, {"tipo", a.value("tipo", json(""))}});
  json copia = {{"id", "local-" + cid},
                {"cid", cid},
                {"_local", true},
                {"autor_id", euId},
                {"autor_nome", euNome},
                {"tipo", "texto"},
                {"texto", texto},
                {"anexos", std::move(resumo)},
                {"responde_a", _respondeA.value_or("")},
                {"estado", "enviando"},
                {"criada_em", agoraMs() / 1000}};

  _texto.clear();
  if (ganchos_.limparTexto) ganchos_.limparTexto();
  cancelarTemporizador(_timerDigitando);
  _avisouDigitando = false;
  _mencoes.clear();
  _anexos.clear();
  _respondeA.reset();
  _pendentes.insert_or_assign(cid, MensagemDaSala(std::move(copia)));
  mudar();
  _ultimoAvisoDigitando = 0;
  auto mandar = _mandar(cid, std::move(corpo));
  co_await std::move(mandar);
}

base::Tarefa<void> EstadoDaSala::_mandar(std::string cid, json corpo) {
  const Guarda g = guarda();
  std::exception_ptr erro;
  try {
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({"sala", salaId, "mensagens"}), corpo);
    json resposta = co_await std::move(pedido);
    if (!valida(g)) co_return;
    auto it = _pendentes.find(cid);
    // The poll may have brought the service's copy already.
    if (it == _pendentes.end()) co_return;
    json d = it->second.dados();
    if (const json* id = campo::membro(resposta, "id")) d["id"] = campo::comoTexto(*id);
    d["estado"] = "enviado";
    d.erase("_corpo");
    it->second = MensagemDaSala(std::move(d));
    mudar();
    co_return;
  } catch (...) {
    erro = std::current_exception();
  }
  if (!valida(g)) co_return;
  if (auto it = _pendentes.find(cid); it != _pendentes.end()) {
    json d = it->second.dados();
    d["estado"] = "falhou";
    d["_corpo"] = corpo;
    it->second = MensagemDaSala(std::move(d));
    mudar();
  }
  avisar(textoDoErroDaEquipe(erro));
}

base::Tarefa<void> EstadoDaSala::_reenviar(MensagemDaSala mensagem) {
  const json* corpo = campo::membro(mensagem.dados(), "_corpo");
  if (!corpo || !corpo->is_object()) co_return;
  const std::string cid = mensagem.cid();
  auto it = _pendentes.find(cid);
  if (it == _pendentes.end()) co_return;
  json d = it->second.dados();
  d["estado"] = "enviando";
  it->second = MensagemDaSala(std::move(d));
  mudar();
  // The same cid and body, so the service knows a message it already took.
  auto mandar = _mandar(cid, *corpo);
  co_await std::move(mandar);
}

void EstadoDaSala::_avisarDigitando(bool digitando) {
  _avisouDigitando = digitando;
  if (!digitando) _ultimoAvisoDigitando = 0;
  eds::postarSemEsperar(caminhoCodificado({"sala", salaId, "presenca"}),
                        {{"digitando", digitando}, {"estado", _gravando ? "gravando" : "digitando"}},
                        "o aviso de digitação");
}

void EstadoDaSala::_digitando(const std::string& texto) {
  _texto = texto;
  mudar();
  cancelarTemporizador(_timerDigitando);
  if (!base::apararVista(texto).empty()) {
    const std::int64_t agora = agoraMs();
    if (!_avisouDigitando || agora - _ultimoAvisoDigitando > 3000) {
      _ultimoAvisoDigitando = agora;
      _avisarDigitando(true);
    }
    iniciarTemporizador(_timerDigitando, 4000ms, [this] {
      if (_avisouDigitando) _avisarDigitando(false);
    });
  } else if (_avisouDigitando) {
    _avisarDigitando(false);
  }
}

base::Tarefa<void> EstadoDaSala::_encaminhar(MensagemDaSala mensagem) {
  const Guarda g = guarda();
  auto pedido = EquipeApi::pedir("GET", caminhoCodificado({equipeId, "salas"}));
  json resposta = co_await std::move(pedido);
  if (!valida(g)) co_return;
  std::vector<json> candidatas;
  if (const json* lista = campo::membro(resposta, "data"); lista && lista->is_array())
    for (const auto& s : *lista)
      if (s.is_object() && campo::formaDeTexto(s, "tipo") != "ia" && campo::formaDeTexto(s, "id") != salaId)
        candidatas.push_back(s);
  std::optional<std::string> destino;
  if (ganchos_.escolherSala) {
    auto escolha = ganchos_.escolherSala(std::move(candidatas));
    destino = co_await std::move(escolha);
  } else {
    auto escolha = escolherSalaParaEncaminhar(std::move(candidatas));
    destino = co_await std::move(escolha);
  }
  if (!destino || !valida(g)) co_return;
  json corpo = {{"destino", *destino}, {"cid", "f_" + std::to_string(agoraUs())}};
  auto envio = EquipeApi::pedir("POST", caminhoCodificado({"mensagem", mensagem.id(), "encaminhar"}), std::move(corpo));
  co_await std::move(envio);
}

} // namespace zerezi
