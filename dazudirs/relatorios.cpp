#include "dazudirs/relatorios.hpp"

#include <algorithm>
#include <set>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_api.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace relatorios {

bool ehSemNovidade(const nlohmann::ordered_json& relatorio) {
  const std::string texto = base::aparar(base::campo::formaDeTexto(relatorio, "texto"));
  return texto.find(kSemNovidade) != std::string::npos && base::comprimentoUtf16(texto) <= 53;
}

std::string textoDoRelatorio(const nlohmann::ordered_json& relatorio) {
  return base::campo::formaDeTexto(relatorio, "titulo") + "\n\n" + base::campo::formaDeTexto(relatorio, "texto");
}

std::string idDaMensagemDoRelatorio(const std::string& dazudirId, const std::string& relatorioId) {
  return conversa_da_conta::kPrefixoDoRelatorio + dazudirId + "-" + relatorioId;
}

std::int64_t momentoDoRelatorio(const nlohmann::ordered_json& relatorio, std::int64_t agoraMs) {
  const auto quando = base::campo::numero(relatorio, "quando");
  if (!quando || !(*quando > 0) || *quando > 9.2e15) return agoraMs;
  return static_cast<std::int64_t>(*quando * 1000.0);
}

} // namespace relatorios

namespace {

using J = nlohmann::ordered_json;

// One shared run of `corpo` in `campo`; the mark goes once it ends.
base::Tarefa<void> umaPorVezDaDazudir(std::shared_ptr<DazudirsEstado::Pendente>& campo,
                                      std::function<base::Tarefa<void>()> corpo, const char* oque) {
  std::shared_ptr<DazudirsEstado::Pendente> pendente = campo;
  if (!pendente) {
    pendente = std::make_shared<DazudirsEstado::Pendente>();
    campo = pendente;
    auto rodar = [](std::shared_ptr<DazudirsEstado::Pendente>* onde, std::shared_ptr<DazudirsEstado::Pendente> p,
                    std::function<base::Tarefa<void>()> corpo) -> base::Tarefa<void> {
      std::exception_ptr erro;
      try {
        co_await corpo();
      } catch (...) {
        erro = std::current_exception();
      }
      if (*onde == p) onde->reset();
      if (erro)
        p->falhar(erro);
      else
        p->cumprir(true);
    };
    base::disparar(rodar(&campo, pendente, std::move(corpo)), oque);
  }
  co_await *pendente;
}

} // namespace

base::Tarefa<void> DazudirsEstado::puxarRelatorios() {
  return umaPorVezDaDazudir(
      relatoriosEmCurso, [this] { return _relatorios(); }, "dazudirs: relatórios");
}

base::Tarefa<void> DazudirsEstado::_enviarAtividade() {
  return umaPorVezDaDazudir(
      atividadeEmCurso, [this] { return _despacharAtividade(); }, "dazudirs: atividade");
}

base::Tarefa<void> DazudirsEstado::_relatorios() {
  if (!temConta() || relatoriosNoChat) co_return;
  const std::string conta = contaDoApp();
  auto& db = Db::instance();
  const auto& g = conversa_da_conta::ganchos();
  const auto lista = dazudirs;
  for (const auto& dazudir : lista) {
    auto pedido = DazudirsApi::pedir("GET", caminhoCodificado({dazudir.id, "relatorios"}));
    const J resposta = co_await std::move(pedido);
    if (contaDoApp() != conta) co_return;
    const J* recebidos = base::campo::membro(resposta, "relatorios");
    if (!recebidos || !recebidos->is_array() || recebidos->empty()) continue;

    auto garantia = garantirConversa(dazudir);
    const std::string conversaId = co_await std::move(garantia);
    auto leitura = db.listMessages(conversaId);
    const auto mensagens = co_await std::move(leitura);
    std::set<std::string> ids;
    std::set<std::string> falas;
    for (const auto& m : mensagens) {
      ids.insert(m.id());
      if (m.role == "assistant") falas.insert(conversa_da_conta::falaComparavel(m.text()));
    }

    J confirmados = J::array();
    for (const auto& r : *recebidos) {
      const std::string id = r.is_object() ? base::campo::formaDeTexto(r, "id") : base::campo::comoTexto(r);
      confirmados.push_back(id);
      if (!r.is_object() || relatorios::ehSemNovidade(r)) continue;
      const std::string texto = relatorios::textoDoRelatorio(r);
      const std::string idDaMensagem = relatorios::idDaMensagemDoRelatorio(dazudir.id, id);
      const std::string fala = conversa_da_conta::falaComparavel(texto);
      if (ids.count(idDaMensagem) || falas.count(fala)) continue;
      const std::int64_t quando = relatorios::momentoDoRelatorio(r, g_get_real_time() / 1000);
      std::vector<ContentPart> partes{ContentPart::text(texto)};
      Message m(idDaMensagem, conversaId, "assistant", std::move(partes), quando, quando);
      m.status = "completed";
      m.syncState = "local";
      co_await db.upsertMessageRow(m.toRow());
      // Two reports with one text in the same answer are written once.
      ids.insert(idDaMensagem);
      falas.insert(fala);
    }
    if (contaDoApp() != conta) co_return;
    auto confirmacao = DazudirsApi::pedir("POST", caminhoCodificado({dazudir.id, "relatorios", "confirmar"}),
                                          J{{"ids", std::move(confirmados)}});
    co_await std::move(confirmacao);
    if (contaDoApp() != conta) co_return;
    const auto aberta = g.conversaAberta ? g.conversaAberta() : std::nullopt;
    if (aberta == conversaId && g.abrirConversa) co_await g.abrirConversa(conversaId);
    notifyListeners();
  }
}

base::Tarefa<void> DazudirsEstado::relatarAtividade(std::string dazudirId, AtividadeDaDazudir entrada) {
  _exigirConta();
  const auto dazudir = porId(dazudirId);
  if (!dazudir) co_return;
  auto& fila = atividadesPendentes[dazudirId];
  fila.emplace_back(entrada.toJson());
  if (fila.size() > relatorios::kAtividadesGuardadas)
    fila.erase(fila.begin(),
               fila.begin() + static_cast<std::ptrdiff_t>(fila.size() - relatorios::kAtividadesGuardadas));

  Dazudir nova = *dazudir;
  nova.atividade.clear();
  nova.atividade.push_back(std::move(entrada));
  for (std::size_t i = 0; i < dazudir->atividade.size() && i < relatorios::kAtividadesGuardadas - 1; ++i)
    nova.atividade.push_back(dazudir->atividade[i]);
  std::vector<Dazudir> lista = dazudirs;
  for (auto& d : lista)
    if (d.id == nova.id) d = nova;
  dazudirs = std::move(lista);

  const std::string conta = contaDoApp();
  co_await _guardar();
  if (contaDoApp() != conta) co_return;
  notifyListeners();
  co_await _enviarAtividade();
}

base::Tarefa<void> DazudirsEstado::_despacharAtividade() {
  const std::string conta = contaDoApp();
  std::vector<std::string> chaves;
  for (const auto& [id, _] : atividadesPendentes) chaves.push_back(id);
  for (const auto& id : chaves) {
    while (contaDoApp() == conta) {
      auto it = atividadesPendentes.find(id);
      if (it == atividadesPendentes.end() || it->second.empty()) break;
      const std::size_t n = std::min(it->second.size(), relatorios::kAtividadesPorPedido);
      std::vector<ValorJson> lote(it->second.begin(), it->second.begin() + static_cast<std::ptrdiff_t>(n));
      J itens = J::array();
      for (const auto& v : lote) itens.push_back(v.json());
      auto envio = DazudirsApi::pedir("POST", caminhoCodificado({id, "atividade"}), J{{"itens", std::move(itens)}});
      co_await std::move(envio);
      if (contaDoApp() != conta) co_return;
      // Entries queued meanwhile may have pushed some of the sent ones out.
      it = atividadesPendentes.find(id);
      if (it == atividadesPendentes.end()) break;
      auto& fila = it->second;
      for (const auto& enviado : lote)
        if (!fila.empty() && fila.front() == enviado) fila.erase(fila.begin());
      co_await _guardar();
    }
  }
}

} // namespace zerezi
