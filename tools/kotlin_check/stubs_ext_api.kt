// An extension API of the application, as the bundle tests configure it: `request` exported by
// the package io.kiv.net, whose parameters are options, a and b.
package io.kiv.net

import stubs.ZEKPromise

fun <T> request(options: Any?, a: Any?, b: Any?): ZEKPromise<T> = ZEKPromise()
