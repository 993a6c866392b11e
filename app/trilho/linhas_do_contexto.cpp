#include "app/trilho/linhas_do_contexto.hpp"

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "textos/numero_curto.hpp"

namespace zerezi {

namespace {

std::string emUnidade(std::int64_t n, std::int64_t unidade, const char* sufixo) {
  if (n % unidade == 0) return std::to_string(n / unidade) + sufixo;
  // Written with a point whatever the interface language.
  return formatos::numeroCurto(static_cast<double>(n) / static_cast<double>(unidade), 1, "en") + sufixo;
}

} // namespace

std::string numeroCurtoDeTokens(std::int64_t n) {
  if (n >= 1'000'000) return emUnidade(n, 1'000'000, "M");
  if (n < 1000) return std::to_string(n);
  return emUnidade(n, 1000, "k");
}

EntradasDoContexto entradasDoContexto(const AppState& estado) {
  EntradasDoContexto e;
  const ProviderProfile* perfil = provedoresEMotores(estado).activeProvider();
  e.temProvedor = perfil != nullptr;
  e.temConversa = nucleo(estado).current.has_value();
  if (nucleo(estado).current && !base::aparar(nucleo(estado).current->model).empty())
    e.modelo = nucleo(estado).current->model;
  else if (perfil)
    e.modelo = perfil->model;
  e.daCasa = perfil && projetosRemotos(estado).ehDaCasa(*perfil);
  e.gerenciado = e.daCasa && usoDoContexto(estado).modeloGerenciaOProprioContexto(e.modelo);
  if (e.daCasa) e.janela = usoDoContexto(estado).janelaContextoDoModelo(e.modelo);
  e.tokensVivos = usoDoContexto(estado).usoContexto().total;
  if (perfil && perfil->autoResumo)
    e.resumoLigado = *perfil->autoResumo;
  else
    e.resumoLigado = nucleo(estado).store.autoCompact();
  e.limite = perfil ? perfil->limiteDeResumo() : nucleo(estado).store.compactLimit();
  if (!e.modelo.empty())
    e.rotuloDoModelo = motorDeTurnos(estado).rotuloDoModelo(e.modelo, perfil ? perfil->presetId : std::nullopt);
  return e;
}

TextosDoContexto textosDoContexto(const EntradasDoContexto& e) {
  TextosDoContexto x;
  x.explicacao = e.gerenciado
                     ? t("A Brenlo recebe o histórico vivo e administra o contexto entre os motores e etapas.")
                     : t("Mantém as mensagens recentes e transforma o começo da conversa em resumo quando necessário.");
  x.modelo = e.modelo.empty() ? t("Não selecionado") : e.rotuloDoModelo;
  if (e.gerenciado)
    x.janela = t("Gerenciada pela Brenlo");
  else if (e.janela)
    x.janela = numeroCurtoDeTokens(*e.janela);
  else if (!e.temProvedor)
    x.janela = t("Escolha um provedor");
  else if (e.daCasa)
    x.janela = t("Aguardando o modelo informar");
  else
    x.janela = t("Pertence à API configurada");
  x.resumo = e.resumoLigado ? std::string(t("Ativo a partir de")) + " " + numeroCurtoDeTokens(e.limite) + " " + t("tokens")
                            : t("Desligado neste provedor");
  if (e.tokensVivos >= 1) x.vivo = numeroCurtoDeTokens(e.tokensVivos) + " " + t("tokens estimados");
  x.ajustesAvancados = e.temProvedor && !e.daCasa;
  return x;
}

} // namespace zerezi
