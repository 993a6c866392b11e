#pragma once
// A request that carries an account key keeps it on the origin it was made
// for: a redirect to another scheme, host or port goes out without it.
typedef struct _SoupMessage SoupMessage;
typedef struct _SoupSession SoupSession;

namespace zerezi::transporte {

// From now on, every time the message goes out (redirects included), its
// Authorization header is dropped once it points away from its first origin.
void manterChaveNaOrigem(SoupMessage* msg);
// The same for every message queued on the session.
void manterChavesNaOrigem(SoupSession* sessao);

} // namespace zerezi::transporte
