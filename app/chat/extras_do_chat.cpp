#include "app/chat/extras_do_chat.hpp"

#include "textos/idioma.hpp"

namespace zerezi::extras_do_chat {

std::optional<AvisoIndisponivel> avisoIndisponivel(bool temMotivo, const std::string& titulo,
                                                   const std::string& detalhe,
                                                   const std::optional<std::string>& acao, ConexaoEmCurso conexao) {
  if (!temMotivo) return std::nullopt;
  const auto [reconectando, restaurando] = conexao;
  AvisoIndisponivel a;
  a.titulo = titulo;
  a.detalhe = detalhe;
  a.acao = acao;
  a.girando = reconectando || restaurando;
  a.tom = reconectando || restaurando || (acao && ehReconectar(*acao)) ? TomDoAviso::atencao : TomDoAviso::erro;
  a.chave = reconectando  ? "chat-reconectando"
            : restaurando ? "chat-restaurando-conta"
                          : "chat-indisponivel-" + titulo + "-" + detalhe;
  return a;
}

bool ehReconectar(const std::string& acao) { return acao == t("Reconectar"); }

DicaDoCredito dicaDoCredito(std::int64_t saldo, CondicaoDoCredito condicao) {
  const auto [cotaNoFim, isento] = condicao;
  if (isento) return {t("Créditos não são consumidos no acesso administrativo."), false};
  if (saldo < 0) return {t("A última resposta passou do saldo. Toque para recarregar."), true};
  if (saldo == 0) {
    if (cotaNoFim) return {t("Sua cota de hoje está acabando. Adicione créditos para continuar."), true};
    return {t("Sem saldo. Com crédito, você continua quando a cota acabar."), false};
  }
  if (cotaNoFim) return {t("É daqui que o próximo pedido vai sair."), false};
  return {t("Guardado para quando a cota do plano acabar."), false};
}

} // namespace zerezi::extras_do_chat
