#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "textos/idioma.hpp"
#include "ui/mcp_servidores/meus_servidores_mcp.hpp"
#include "ui/mcp_servidores/servidores_privado.hpp"

namespace zerezi {

namespace {

std::string textoDaEntradaMcpSrv(const ValorJson& entrada, const char* chave) {
  const auto& j = entrada.json();
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

bool instaladoMcpSrv(const ItemDaLoja& item, const std::vector<ServidorMcp>& servidores) {
  return std::any_of(servidores.begin(), servidores.end(),
                     [&](const ServidorMcp& s) { return s.slug() == item.slug || s.nome == item.nome; });
}

} // namespace

namespace mcp_servidores {

bool processoLocal(const ServidorMcp& servidor) { return !servidor.comando.empty() || servidor.referenciaLocal; }

bool combinaComBusca(const std::string& texto, const std::string& busca) {
  const std::string q = base::minusculas(base::aparar(busca));
  return q.empty() || base::minusculas(texto).find(q) != std::string::npos;
}

std::vector<ValorJson> recursosDe(const std::vector<ValorJson>& habilidades, const ServidorMcp& servidor) {
  std::vector<ValorJson> r;
  for (const auto& h : habilidades)
    if (habilidadePertenceAoServidorMcp(h, servidor)) r.push_back(h);
  return r;
}

std::vector<ServidorMcp> servidoresListados(const Mcp& mcp, const std::vector<ValorJson>& habilidades,
                                            const std::string& busca, const std::string& filtro) {
  std::vector<ServidorMcp> r;
  for (const auto& s : mcp.servidores) {
    if (s.slug() == Mcp::kSlugDaCasa) continue;
    if (filtro == "ativas" && !s.ligado) continue;
    if (filtro == "local" && !processoLocal(s)) continue;
    if (filtro == "remoto" && processoLocal(s)) continue;
    std::vector<std::string> partes;
    for (const auto& f : mcp.ferramentasDe(s)) partes.push_back(f.name + " " + f.description);
    std::string texto = s.nome + " ";
    for (std::size_t i = 0; i < partes.size(); ++i) texto += (i ? " " : "") + partes[i];
    texto += " ";
    const auto recursos = recursosDe(habilidades, s);
    for (std::size_t i = 0; i < recursos.size(); ++i)
      texto += (i ? " " : "") + textoDaEntradaMcpSrv(recursos[i], "nome") + " " +
               textoDaEntradaMcpSrv(recursos[i], "descricao");
    if (combinaComBusca(texto, busca)) r.push_back(s);
  }
  return r;
}

Situacao situacaoDe(const Mcp& mcp, const ServidorMcp& servidor) {
  switch (mcp.estadoDe(servidor)) {
  case EstadoMcp::desligado:
    return {t("Desligado"), ""};
  case EstadoMcp::incompativel:
    return {t("Incompatível neste aparelho · requer o computador onde foi instalado"), ""};
  case EstadoMcp::conectando:
    return {t("Conectando…"), kCorConectando};
  case EstadoMcp::pronto:
    return {std::to_string(mcp.ferramentasDe(servidor).size()) + " " + t("ferramentas"), kCorPronto};
  case EstadoMcp::erro:
    return {base::semPrefixoDeExcecao(mcp.erroDe(servidor)), kCorDeErro};
  }
  return {};
}

const ItemDaLoja* itemDoServidor(const std::vector<ItemDaLoja>& itens, const ServidorMcp& servidor) {
  const std::string slug = servidor.slug();
  for (const auto& i : itens)
    if (i.slug == slug) return &i;
  return nullptr;
}

bool temAtualizacao(const ServidorMcp& servidor, const ItemDaLoja* item) {
  if (!item || item->estado() != "disponivel" || !item->instalacaoNpmGerenciada() || servidor.comando.empty())
    return false;
  const std::string versao = base::aparar(servidor.versaoCatalogo);
  if (!versao.empty()) return versao != item->versaoNpm;
  // The installer keeps each package in a folder named after its version.
  std::string caminho = servidor.comando;
  std::replace(caminho.begin(), caminho.end(), '\\', '/');
  std::size_t a = 0;
  while (a <= caminho.size()) {
    const std::size_t z = std::min(caminho.find('/', a), caminho.size());
    if (caminho.compare(a, z - a, item->versaoNpm) == 0 && z - a == item->versaoNpm.size()) return false;
    a = z + 1;
  }
  return true;
}

std::string subtituloDe(const Mcp& mcp, const ServidorMcp& servidor, const ItemDaLoja* item, std::size_t recursos) {
  std::string r = servidor.exclusivo ? std::string(t("Uso exclusivo")) + " · " : std::string();
  if (temAtualizacao(servidor, item)) {
    r += std::string(t("Atualização")) + " · " + (servidor.versaoCatalogo.empty() ? "?" : servidor.versaoCatalogo) +
         " → " + item->versaoNpm;
  } else {
    r += situacaoDe(mcp, servidor).texto;
  }
  // A ready server's status is already its tool count.
  const std::size_t n = mcp.ferramentasDe(servidor).size();
  if (n >= 1 && mcp.estadoDe(servidor) != EstadoMcp::pronto) r += " · " + std::to_string(n) + " " + t("ferramentas");
  if (recursos > 0) r += " · " + std::to_string(recursos) + " " + t("opcionais");
  return r;
}

std::vector<ItemDaLoja> itensListados(const std::vector<ItemDaLoja>& itens, const std::vector<ServidorMcp>& servidores,
                                      const std::string& busca, const std::string& filtro) {
  std::vector<ItemDaLoja> r;
  if (filtro == "ativas") return r;
  for (const auto& i : itens) {
    if (i.slug == Mcp::kSlugDaCasa) continue;
    if (filtro == "local" && !i.local()) continue;
    if (filtro == "remoto" && i.local()) continue;
    if (instaladoMcpSrv(i, servidores)) continue;
    if (combinaComBusca(i.nome + " " + i.categoria, busca)) r.push_back(i);
  }
  return r;
}

AcaoDaLoja acaoDe(const ItemDaLoja& item) {
  if (item.estado() != "disponivel") return AcaoDaLoja::nenhuma;
  if (item.local() && !item.compativelCom("Linux")) return AcaoDaLoja::nenhuma;
  return item.exigeConfiguracao ? AcaoDaLoja::configurar : AcaoDaLoja::instalar;
}

} // namespace mcp_servidores
} // namespace zerezi
