#include "core/revisao_executor/revisao_do_executor.hpp"

#include <algorithm>
#include <utility>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"
#include "core/projetos/arquivos_do_executor.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void recusarRevisao(const char* codigo) { throw ErroDeFormato(codigo); }

// Windows folders compare without case and with either slash.
struct RegrasDeCaminho {
  bool windows = false;
  std::string separadores(std::string s) const {
    if (windows) std::replace(s.begin(), s.end(), '\\', '/');
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }
  bool comeca(const std::string& texto, const std::string& prefixo) const {
    if (texto.size() < prefixo.size()) return false;
    const std::string inicio = texto.substr(0, prefixo.size());
    return windows ? base::minusculasAscii(inicio) == base::minusculasAscii(prefixo) : inicio == prefixo;
  }
};

const char* situacaoDaRevisao(const std::string& revisao) {
  if (revisao == "aceita") return "accepted";
  if (revisao == "parcial") return "partial";
  if (revisao == "rejeitada") return "rejected";
  return "pending";
}

const char* tipoDaLinha(TipoLinhaDoDiff tipo) {
  switch (tipo) {
  case TipoLinhaDoDiff::adicionada:
  case TipoLinhaDoDiff::movidaPara:
    return "add";
  case TipoLinhaDoDiff::removida:
  case TipoLinhaDoDiff::movidaDe:
    return "remove";
  default:
    return "context";
  }
}

std::string cabecalhoDoHunk(const HunkDoDiff& h) {
  return "@@ -" + std::to_string(h.inicioAntes + 1) + "," + std::to_string(h.linhasAntes.size()) + " +" +
         std::to_string(h.inicioDepois + 1) + "," + std::to_string(h.linhasDepois.size()) + " @@";
}

Json respostaFeita(const std::string& operacao) { return {{"ok", true}, {"operation", operacao}}; }

} // namespace

RevisaoDoExecutor::RevisaoDoExecutor(Projeto projeto, AcoesDaRevisao acoes)
    : projeto_(std::move(projeto)), acoes_(std::move(acoes)) {}

std::optional<std::string> RevisaoDoExecutor::_relativo(const ArquivoDoCheckpoint& arquivo) const {
  const RegrasDeCaminho regras{.windows = caminhoPareceWindows(projeto_.caminho)};
  const std::string& escrito = arquivo.caminhoDestino.empty() ? arquivo.caminho : arquivo.caminhoDestino;
  const std::string alvo = regras.separadores(escrito);
  std::string raiz = regras.separadores(projeto_.caminho);
  if (raiz.empty()) return std::nullopt;
  if (raiz.back() != '/') raiz += '/';
  // Strictly below the folder: the folder itself is no file of it.
  if (alvo.size() <= raiz.size() || !regras.comeca(alvo, raiz)) return std::nullopt;
  std::string resto = alvo.substr(raiz.size());
  std::replace(resto.begin(), resto.end(), '\\', '/');
  const std::string relativo = ArquivosDoExecutor::normalizarRelativo(resto);
  if (relativo.empty() || ArquivosDoExecutor::sensivel(relativo)) return std::nullopt;
  return relativo;
}

Json RevisaoDoExecutor::_conferir(Json resposta) const {
  acoes_.validar();
  // A diff of text that is not UTF-8 still counts by its replaced form.
  if (resposta.dump(-1, ' ', false, Json::error_handler_t::replace).size() > kLimiteDaResposta)
    recusarRevisao("review_too_large");
  return resposta;
}

Json RevisaoDoExecutor::_listagem(const std::vector<TurnoRevisavel>& turnos) const {
  bool truncado = turnos.size() > kTurnosListados;
  Json lista = Json::array();
  for (std::size_t i = 0; i < std::min(turnos.size(), kTurnosListados); ++i) {
    const CheckpointDoTurno& c = turnos[i].checkpoint;
    Json arquivos = Json::array();
    for (const auto& a : c.arquivos) {
      auto relativo = _relativo(a);
      if (!relativo) continue;
      if (arquivos.size() == kArquivosPorTurno) {
        truncado = true;
        break;
      }
      arquivos.push_back({{"path", *relativo},
                          {"status", situacaoDaRevisao(a.revisao)},
                          {"changed", a.foiAlterado()},
                          {"restored", a.restaurado},
                          {"isolated", !a.caminhoDestino.empty()}});
    }
    lista.push_back({{"messageId", turnos[i].mensagemId},
                     {"createdAt", c.criadoEm},
                     {"state", c.estado},
                     {"canUndo", c.podeDesfazer()},
                     {"files", std::move(arquivos)}});
  }
  return {{"ok", true},
          {"operation", "review.checkpoints"},
          {"checkpoints", std::move(lista)},
          {"truncated", truncado}};
}

base::Tarefa<Json> RevisaoDoExecutor::executar(Json payload) {
  acoes_.validar();
  if (acoes_.arquivosRecusados && acoes_.arquivosRecusados()) recusarRevisao("files_permission_denied");
  const std::string operacao = payload.value("operation", std::string());

  if (operacao == "review.approvalMode") {
    if (auto it = payload.find("enabled"); it != payload.end()) {
      if (!it->is_boolean()) recusarRevisao("invalid_review_request");
      acoes_.validar();
      auto gravar = acoes_.gravarModo(it->get<bool>());
      co_await std::move(gravar);
    }
    Json r = respostaFeita(operacao);
    r["enabled"] = acoes_.lerModo();
    co_return _conferir(std::move(r));
  }

  auto listar = acoes_.listarTurnos();
  const std::vector<TurnoRevisavel> turnos = co_await std::move(listar);
  acoes_.validar();
  if (operacao == "review.checkpoints") co_return _conferir(_listagem(turnos));

  static constexpr const char* kDoTurno[] = {"review.file", "review.acceptHunk", "review.rejectHunk",
                                            "review.acceptAll", "review.rejectAll"};
  if (std::find(std::begin(kDoTurno), std::end(kDoTurno), operacao) == std::end(kDoTurno))
    recusarRevisao("operation_not_allowed");
  const auto mensagem = payload.find("messageId");
  const auto turno = std::find_if(turnos.begin(), turnos.end(), [&](const TurnoRevisavel& t) {
    return mensagem != payload.end() && mensagem->is_string() && t.mensagemId == mensagem->get<std::string>();
  });
  if (turno == turnos.end()) recusarRevisao("review_unavailable");

  if (operacao == "review.acceptAll" || operacao == "review.rejectAll") {
    if (turno->checkpoint.arquivos.size() > kArquivosPorTurno) recusarRevisao("review_too_large");
    for (const auto& a : turno->checkpoint.arquivos)
      if (!_relativo(a)) recusarRevisao("sensitive_path");
    acoes_.validar();
    if (operacao == "review.acceptAll") {
      auto aceitar = acoes_.aceitarTodas(turno->mensagemId);
      co_await std::move(aceitar);
    } else {
      auto desfazer = acoes_.desfazerTurno(turno->mensagemId);
      if (!(co_await std::move(desfazer)).concluiu()) recusarRevisao("review_conflict");
    }
    co_return _conferir(respostaFeita(operacao));
  }
  auto doArquivo = _doArquivo(operacao, *turno, payload);
  co_return co_await std::move(doArquivo);
}

base::Tarefa<Json> RevisaoDoExecutor::_doArquivo(std::string operacao, const TurnoRevisavel& turno,
                                                 const Json& payload) {
  const auto caminho = payload.find("path");
  if (caminho == payload.end() || !caminho->is_string()) recusarRevisao("invalid_review_request");
  const std::string relativo = ArquivosDoExecutor::normalizarRelativo(caminho->get<std::string>());
  if (!relativo.empty() && ArquivosDoExecutor::sensivel(relativo)) recusarRevisao("sensitive_path");
  const ArquivoDoCheckpoint* achado = nullptr;
  int iguais = 0;
  for (const auto& a : turno.checkpoint.arquivos)
    if (!relativo.empty() && _relativo(a) == relativo) {
      achado = &a;
      ++iguais;
    }
  if (iguais != 1) recusarRevisao("review_unavailable");

  auto revisar = acoes_.revisarArquivo(turno.mensagemId, achado->caminho);
  const ArquivoParaRevisao revisao = co_await std::move(revisar);
  acoes_.validar();
  static const std::vector<HunkDoDiff> kNenhum;
  const std::vector<HunkDoDiff>& hunks = revisao.diff ? revisao.diff->hunks : kNenhum;

  if (operacao == "review.file") {
    std::size_t linhas = 0;
    for (const auto& h : hunks) linhas += h.linhas.size();
    if (hunks.size() > kHunksPorArquivo || linhas > kLinhasPorArquivo) recusarRevisao("review_too_large");
    Json lista = Json::array();
    const bool todoAceito = revisao.arquivo.revisao == "aceita";
    for (const auto& h : hunks) {
      Json ls = Json::array();
      for (const auto& l : h.linhas) ls.push_back({{"kind", tipoDaLinha(l.tipo)}, {"text", l.texto}});
      lista.push_back({{"id", h.id},
                       {"header", cabecalhoDoHunk(h)},
                       {"accepted", todoAceito || Checkpoints::trechoAceito(revisao.arquivo, h)},
                       {"canReject", true},
                       {"lines", std::move(ls)}});
    }
    Json r = respostaFeita(operacao);
    r["messageId"] = turno.mensagemId;
    r["path"] = relativo;
    r["binary"] = revisao.binario;
    r["conflict"] = revisao.conflito;
    r["reason"] = revisao.conflito ? "review_conflict" : "";
    r["beforeBytes"] = revisao.bytesAntes;
    r["afterBytes"] = revisao.bytesDepois;
    r["hunks"] = std::move(lista);
    co_return _conferir(std::move(r));
  }

  if (revisao.conflito) recusarRevisao("review_conflict");
  const auto hunkId = payload.find("hunkId");
  if (hunkId == payload.end() || !hunkId->is_number_integer()) recusarRevisao("invalid_review_request");
  const auto id = hunkId->get<std::int64_t>();
  if (std::none_of(hunks.begin(), hunks.end(), [&](const HunkDoDiff& h) { return h.id == id; }))
    recusarRevisao("invalid_review_request");
  acoes_.validar();
  if (operacao == "review.acceptHunk") {
    auto aceitar = acoes_.aceitarHunk(turno.mensagemId, achado->caminho, static_cast<int>(id));
    co_await std::move(aceitar);
  } else {
    auto desfazer = acoes_.desfazerHunk(turno.mensagemId, achado->caminho, static_cast<int>(id));
    if (!(co_await std::move(desfazer)).concluiu()) recusarRevisao("review_conflict");
  }
  co_return _conferir(respostaFeita(operacao));
}

} // namespace zerezi
