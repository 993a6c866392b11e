#include "app/desktop/privacidade.hpp"

#include "textos/idioma.hpp"

namespace zerezi {

std::string Privacidade::curta(bool comConta) {
  if (comConta)
    return t("Com conta, as conversas ficam guardadas no servidor do Zerezi — é o que faz você continuar de outro aparelho. As suas chaves de provedor continuam só neste aparelho.");
  return t("Sem conta, as conversas ficam só neste aparelho. As suas chaves de provedor nunca saem daqui.");
}

} // namespace zerezi
