#pragma once
// The messaging channels by kind, and a customer conversation of the inbox
// as the avatars read it.
#include <cstdint>
#include <string>
#include <string_view>

namespace zerezi {

struct Mensageiro {
  std::string canal;  // "whatsapp", "site", ...
  std::string nome;
  std::uint32_t cor;  // 0xRRGGBB
  std::string icone;  // icon name
};

class Mensageiros {
public:
  // Any other kind gets the generic channel under its own name.
  static Mensageiro de(std::string_view canal);
};

struct ConversaMsg {
  std::string conta; // "<channel>:<...>"
  std::string id;
  std::string nome;
  std::string foto; // photo address, may be empty

  // The first letter of the first and of the last word, upper case; "#"
  // when the name has no letter or digit.
  std::string iniciais() const;
  // The channel: the account id's text before the first ":".
  std::string canal() const;
};

} // namespace zerezi
